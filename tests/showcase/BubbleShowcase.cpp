// A small program that shows a bubble list as a chat window fills it, for screenshots people look at: Korean
// text, emoticons, a picture, a file transfer with its progress bar and buttons, a link, a notice, a framed
// bubble, the user's own bubble and a selection made by a drag.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "core/VorbelApp.h"
#include "platform/system/Folders.h"
#include "platform/windows/Afx.h"
#include "platform/windows/Application.h"
#include "ui/ResManager.h"

namespace {

class ShowcaseWnd : public CWnd {};

// Paints a picture, writes it as a PNG and returns its path, since the list is given pictures by
// file name. Names starting with emo become ellipses, all others rounded boxes. A later call with
// the same name overwrites the file. Drawing text needs the QApplication to exist already.
QString Draw(const QString& folder, const QString& name, int w, int h, QColor fill, const QString& text) {
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the area outside the rounded shape has to stay
    // see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(fill.darker(130));
    if (name.startsWith("emo"))
        p.drawEllipse(1, 1, w - 2, h - 2);
    else
        p.drawRoundedRect(0, 0, w - 1, h - 1, 4, 4);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    p.end();
    const QString path = folder + "/" + name;
    image.save(path, "PNG");
    return path;
}

std::wstring W(const QString& s) {
    return s.toStdWString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    CResManager::GetInstance()->Load();

    const QString folder = QDir::tempPath() + "/vorbel-bubble-showcase";
    QDir().mkpath(folder);
    // The folder is passed with a trailing slash and is set before the first bubble that shows a
    // picture from it.
    SetBubblePictureFolders({CString(W(folder + "/").c_str())});
    const QString smile = Draw(folder, "emo_smile.png", 27, 27, QColor(255, 200, 40), "^^");
    const QString heart = Draw(folder, "emo_heart.png", 27, 27, QColor(230, 70, 90), "♥");
    const QString photo = Draw(folder, "photo.png", 160, 120, QColor(70, 130, 190), "사진");
    const QString normal = Draw(folder, "btn_01_n.png", 40, 20, QColor(225, 225, 225), "");
    const QString over = Draw(folder, "btn_01_o.png", 40, 20, QColor(200, 220, 245), "");
    // The codes have to match the message texts exactly; the first and fourth bubbles use them.
    // Registration comes before those bubbles are added.
    CVorbelListCtrl::RegisterEmoticon(L"(웃음)", CString(W(smile).c_str()));
    CVorbelListCtrl::RegisterEmoticon(L"(하트)", CString(W(heart).c_str()));

    ShowcaseWnd window;
    window.CreateEx(0, AfxRegisterWndClass(0), L"bubbles", WS_POPUP | WS_VISIBLE, 60, 40, 380, 640, nullptr,
                    nullptr);
    // The margins belong to the class, not to one list: 8 on the left, 0 on top, 5 on the right
    // and at the bottom.
    CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
    CVorbelListCtrl list;
    list.Create(CRect(0, 0, 380, 640), &window);
    for (const auto& [id, name, color] : {std::tuple{L"kim", L"김민지", QColor(240, 150, 120)},
                                          std::tuple{L"lee", L"이준호", QColor(120, 180, 140)}}) {
        QImage face(38, 38, QImage::Format_ARGB32);
        face.fill(color);
        const QString path = folder + "/face_" + QString::fromWCharArray(id) + ".png";
        face.save(path, "PNG");
        // The bitmap is read back from the PNG, so the file must be saved first.
        Gdiplus::Bitmap picture(W(path).c_str());
        list.SetUserPicture(id, &picture, name, 0, 0, -1, -1);
    }

    // Fills in the many arguments of AddItem that stay the same for every bubble. Mind the order:
    // callers give the side text before the notice, while AddItem takes the notice first. Side 1
    // is passed for the user's own bubble, and stamps are written as year, month, day, hour,
    // minute and second, so 20140305090500 is 09:05:00 on 5 March 2014.
    auto add = [&](const std::wstring& text, const CString& sender, const CString& stamp, int side = 0,
                   const std::wstring& sideText = L"", const std::wstring& notice = L"", int kind = 2) {
        const int zero = 0, color = 0, background = -1, weight = 400, two = 2, markup = 1, size = 12;
        const RECT margins{9, 1, 9, 1};
        return list.AddItem(text, notice, sideText, L"", L"dotum", size, color, background, weight, zero, zero, zero,
                            kind, two, side, sender, zero, zero, markup, margins, -1, stamp, zero);
    };
    const std::wstring n = W(normal), o = W(over);
    add(L"안녕하세요! 오늘 회의는 3시에 시작합니다 (웃음)", L"kim", L"20140305090500");
    // Markup is on for all bubbles, so the tags are escaped here to appear as typed characters;
    // the last bubble uses the same tag for real bold text.
    add(L"자료는 여기 있어요: www.example.com/회의자료 " + std::wstring(EscapeBubbleText(L"<b>굵게</b>?").GetString()),
        L"kim", L"20140305090600");
    add(L"<img src=\"" + W(photo) + L"\" width=\"70\" height=\"70\" href=\"view:3\"/>", L"kim", L"20140305091000");
    add(L"네, 알겠습니다 (하트) 곧 갈게요!", L"me", L"20140305131500", 1);
    add(L"<label name=\"분기별_보고서_최종본.pdf\" size=\" (2.1 MB)\"/>", L"lee", L"20140306101500", 0,
        L"전송 중\r\n<progress width='120' height='8'/> <button href='cancel:7' text='취소' normal='" + n +
            L"' over='" + o + L"'/>");
    // Items count from 0, so 4 is the transfer bubble added just above. Putting another bubble
    // before it means changing this number.
    list.SetItemProgress(4, 40);
    add(L"<label name=\"sound.wav\" size=\" (00:12)\"/>\r\n<button href=\"open:/x/sound.wav\" text=\"열기\" normal=\"" +
            n + L"\" over=\"" + o + L"\"/> <button href=\"folder:/x/sound.wav\" text=\"폴더\" normal=\"" + n +
            L"\" over=\"" + o + L"\"/>",
        L"lee", L"20140306101600");
    add(L"<a href=\"link:https://example.com/map\">지도 보기</a> — 강남역 2번 출구", L"kim", L"20140306102000", 0,
        L"", L"이준호님이 대화방에 들어왔습니다.");
    add(L"<b>굵게</b> <i>기울임</i> <u>밑줄</u> <s>취소선</s> <font color=#D03030>빨강</font>", L"lee",
        L"20140306102100", 0, L"", L"", 1);
    // The layout is brought up to date once all bubbles are in, because the drag below aims at the
    // rectangles of their text runs.
    list.RecalcLayout();

    // The timer fires only once the message loop runs. Capturing by reference works because the
    // list lives in main until after the loop.
    QTimer::singleShot(200, [&] {
        // A drag from the first bubble's second word into the second bubble.
        CBubbleItem* first = list.GetItem(0);
        CBubbleItem* second = list.GetItem(1);
        // Runs 7 and 4 are read below, so a layout that yields too few runs skips the drag instead
        // of reading past the end.
        if (first && second && first->messageBlock.Runs().size() > 8 && second->messageBlock.Runs().size() > 4) {
            const CPoint a = first->messageBlock.Runs()[7].rect.CenterPoint();
            const CPoint b = second->messageBlock.Runs()[4].rect.CenterPoint();
            // Each SendMessage returns only after the list has handled it, so press, move and
            // release arrive in order. The move carries MK_LBUTTON to count as a drag, and the
            // release carries no button.
            list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
            list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
            list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
        }
    });
    const int result = platform::RunMessageLoop();
    // The list goes first, then the emoticons and caches it draws from, and the GUI thread last.
    list.DestroyWindow();
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
    platform::ShutdownGuiThread();
    return result;
}
