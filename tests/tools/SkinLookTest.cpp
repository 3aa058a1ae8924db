// The default skin put together the way the windows put it together: the caption and borders stretched from their
// slices, caption buttons cut from their strips, a message box, the main window's strips and lists, the login view
// and a menu, with and without a sample skin. Checks that the slices join without seams and saves the mock-ups and
// a contact sheet of every picture under test-output/ for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "tests/support/WindowTesting.h"
#include "tests/tools/InstallFolder.h"

namespace {

QImage Skin(const QString& file) {
    QImage image(QString::fromStdString(InstallPath("skin/")) + file);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Nearest-neighbour copy of a source rectangle into a destination rectangle, as the frame stretches its slices.
void Slice(QPainter& p, const QImage& image, QRect dest, QRect source) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(dest, image, source);
}

QFont Face(int pixels, bool bold = false) {
    QFont font("NanumGothic");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The window region: corners cut outside a circle of the given diameter.
void CutCorners(QImage& window, int diameter, bool bottomToo, QRgb backdrop) {
    const double r = diameter / 2.0;
    const int w = window.width(), h = window.height();
    for (int y = 0; y < diameter / 2; ++y) {
        for (int x = 0; x < diameter / 2; ++x) {
            double dx = r - (x + 0.5), dy = r - (y + 0.5);
            if (dx * dx + dy * dy <= r * r)
                continue;
            window.setPixel(x, y, backdrop);
            window.setPixel(w - 1 - x, y, backdrop);
            if (bottomToo) {
                window.setPixel(x, h - 1 - y, backdrop);
                window.setPixel(w - 1 - x, h - 1 - y, backdrop);
            }
        }
    }
}

struct FrameLook {
    bool mainStyle;
    bool maximiseBox;
    bool minimiseBox;
    bool slider;
    int hotButton;   // -1 none, 0 close, 1 maximise, 2 minimise
    QRgb skinColor;  // 0: the skin images; otherwise the skin-colour look with that colour
    QImage skinPicture;
};

// The frame as the skinned windows paint it, into a window-sized picture whose client area is left white.
QImage PaintFrame(int w, int h, const FrameLook& look) {
    QImage window(w, h, QImage::Format_ARGB32);
    window.fill(Qt::white);
    QPainter p(&window);
    const int bottom = look.mainStyle ? 9 : (look.skinColor ? 1 : 4);
    if (look.skinColor) {
        QColor skin = QColor::fromRgba(look.skinColor);
        p.fillRect(0, 0, w, 29, skin);
        if (!look.skinPicture.isNull())
            p.drawImage(QRect(1, 1, w - 2, 29), look.skinPicture, QRect(1, 1, w - 2, 29));
        p.fillRect(0, 29, 1, h - bottom - 29, skin);
        p.fillRect(w - 1, 29, 1, h - bottom - 29, skin);
        p.fillRect(0, h - 9, w, 9, skin);
        p.setPen(QColor::fromRgba(0x64000000));
        p.drawRect(0, 0, w - 1, h - 1);
        p.setPen(QColor::fromRgba(0x50FFFFFF));
        p.drawRect(1, 1, w - 3, h - 3);
    } else {
        QImage top = Skin(look.mainStyle ? "bg_top.png" : "bg_popup_top.png");
        Slice(p, top, QRect(0, 0, 7, 29), QRect(0, 0, 7, 29));
        Slice(p, top, QRect(7, 0, w - 14, 29), QRect(9, 0, 1, 29));
        Slice(p, top, QRect(w - 7, 0, 7, 29), QRect(11, 0, 7, 29));
        QColor side = QColor::fromRgba(Skin("bg_list.png").pixel(0, 0));
        p.fillRect(0, 29, 1, h - bottom - 29, side);
        p.fillRect(w - 1, 29, 1, h - bottom - 29, side);
        if (look.mainStyle) {
            QImage b = Skin("bg_bottom.png");
            Slice(p, b, QRect(0, h - 9, 7, 9), QRect(0, 0, 7, 9));
            Slice(p, b, QRect(7, h - 9, w - 14, 9), QRect(8, 0, 1, 9));
            Slice(p, b, QRect(w - 7, h - 9, 8, 9), QRect(8, 0, 8, 9));
        } else {
            QImage b = Skin("bg_popup_bottom.png");
            Slice(p, b, QRect(0, h - 4, 5, 4), QRect(0, 0, 5, 4));
            Slice(p, b, QRect(5, h - 4, w - 10, 4), QRect(6, 0, 1, 4));
            Slice(p, b, QRect(w - 5, h - 4, 6, 4), QRect(5, 0, 6, 4));
        }
    }
    QImage close = Skin("common/btn_close.png"), maximise = Skin("common/btn_max.png"),
           minimise = Skin("common/btn_min.png");
    const int cw = close.width() / 3, ch = close.height();
    QRect button(w - cw - 5, 7, cw, ch);
    auto cell = [&](const QImage& strip, int state) { Slice(p, strip, button, QRect(state * cw, 0, cw, ch)); };
    cell(close, look.hotButton == 0 ? 1 : 0);
    if (look.maximiseBox) {
        button.translate(-(cw + 1), 0);
        cell(maximise, look.hotButton == 1 ? 1 : 0);
    }
    if (look.minimiseBox) {
        button.translate(-(cw + 1), 0);
        cell(minimise, look.hotButton == 2 ? 1 : 0);
    }
    if (look.slider) {
        const int left = button.left() - 55;
        QImage separator = Skin("bar.png");
        p.drawImage(button.left() - 8, 6, separator);
        QRect bar(left, 9, 34, ch + 7 - 9);
        p.drawImage(QRect(left, (bar.height()) / 2 + bar.top() - 3, 34, 3), Skin("transparent_adjustment_bar.png"));
        QImage thumb = Skin("transparent_adjustment_n.png");
        const int centre = left + 34 * 80 / 100;
        const int thumbTop = (bar.top() + bar.bottom() + 1) / 2 - thumb.height() / 2 - 1;
        p.drawImage(QRect(centre - thumb.width() / 2, thumbTop, 9, 9), thumb);
    }
    if (!look.skinColor) {
        p.drawImage(9, 10, Skin("common/icn_logo_69.png"));
    } else {
        QColor skin = QColor::fromRgba(look.skinColor);
        bool dark = (skin.red() + skin.green() + skin.blue()) / 3 < 124;
        p.setFont(Face(12, true));
        p.setPen(dark ? Qt::white : Qt::black);
        p.drawText(QRect(9, 8, 120, 16), Qt::AlignLeft | Qt::AlignVCenter, "Vorbel");
    }
    p.end();
    CutCorners(window, look.mainStyle && !look.skinColor ? 14 : 6, !look.skinColor || look.mainStyle, 0xFF5A6570);
    return window;
}

// The white veil of skinned dialogs over the skin colour (and picture).
void DrawVeil(QPainter& p, QRect client, QRgb skinColor, const QImage& picture) {
    p.fillRect(client, QColor::fromRgba(skinColor));
    if (!picture.isNull())
        p.drawImage(client, picture, QRect(1, 29, client.width(), client.height()));
    QLinearGradient veil(0, client.top(), 0, client.top() + 60);
    veil.setColorAt(0, QColor::fromRgba(0x32FFFFFF));
    veil.setColorAt(1, QColor::fromRgba(0xC8FFFFFF));
    p.fillRect(QRect(client.left(), client.top(), client.width(), 60), veil);
    p.fillRect(QRect(client.left(), client.top() + 60, client.width(), client.height() - 60),
               QColor::fromRgba(0xC8FFFFFF));
}

void TextButton(QPainter& p, QRect r, const QString& image, const QString& caption, QRgb color) {
    p.drawImage(r, Skin(image));
    p.setFont(Face(12));
    p.setPen(QColor::fromRgba(color));
    p.drawText(r.translated(0, 1), Qt::AlignCenter, caption);
}

QImage MessageBox(bool twoButtons, const QString& icon, const QString& text, int hover, QRgb skinColor = 0,
                  const QImage& picture = QImage()) {
    const int w = 280, h = 136;
    FrameLook look{false, false, false, false, -1, skinColor, picture};
    QImage window = PaintFrame(w, h, look);
    QPainter p(&window);
    QRect client(1, 29, w - 2, h - 29 - (skinColor ? 1 : 4));
    if (skinColor)
        DrawVeil(p, client, skinColor, picture);
    p.translate(client.topLeft());
    const int cw = client.width(), ch = client.height();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(10, 17, 30, 30), Skin(icon));
    p.setFont(Face(12));
    p.setPen(QColor::fromRgba(0x96000000));
    p.drawText(QRect(50, 19, 215, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    p.setPen(QColor::fromRgba(0xFFE9E9E9));
    p.drawLine(0, ch - 41, cw, ch - 41);
    const int y = ch - 34;
    if (twoButtons) {
        TextButton(p, QRect(cw / 2 - 83, y, 78, 29), hover == 0 ? "btn_02_o.png" : "btn_02_n.png", "확인",
                   hover == 0 ? 0xFF757575 : 0xFF4D4A4A);
        TextButton(p, QRect(cw / 2, y, 78, 29), hover == 1 ? "btn_02_r.png" : "btn_02_n.png", "취소", 0xFF4D4A4A);
    } else {
        TextButton(p, QRect(cw / 2 - 39, y, 78, 29), "btn_02_n.png", "확인", 0xFF4D4A4A);
    }
    return window;
}

void ThreeSlices(QPainter& p, const QImage& image, QRect dest, int left, int middleFrom, int middleWidth, int right) {
    Slice(p, image, QRect(dest.left(), dest.top(), left, dest.height()), QRect(0, 0, left, image.height()));
    Slice(p, image, QRect(dest.left() + left, dest.top(), dest.width() - left - right, dest.height()),
          QRect(middleFrom, 0, middleWidth, image.height()));
    Slice(p, image, QRect(dest.right() + 1 - right, dest.top(), right, dest.height()),
          QRect(image.width() - right, 0, right, image.height()));
}

// A text button's state picture at any size, built from the picture's 2-pixel border and stretched centre the
// way the image-text buttons build it.
QImage NineSlice(const QImage& image, int W, int H) {
    const int w = image.width(), h = image.height();
    QImage out(W, H, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const struct {
        QRect dest, source;
    } parts[] = {
        {{0, 0, 2, 2}, {0, 0, 2, 2}},
        {{2, 0, W - 4, 2}, {2, 0, 2, 2}},
        {{W - 2, 0, 2, 2}, {w - 2, 0, 2, 2}},
        {{0, H - 2, 2, 2}, {0, h - 2, 2, 2}},
        {{2, H - 2, W - 4, 2}, {2, h - 2, 2, 2}},
        {{W - 2, H - 2, 2, 2}, {w - 2, h - 2, 2, 2}},
        {{2, 2, W - 4, H - 4}, {2, 2, 1, h - 4}},
        {{0, 2, 2, H - 4}, {0, 2, 2, 1}},
        {{W - 2, 2, 2, H - 4}, {w - 2, 2, 1, h - 4}},
    };
    for (const auto& part : parts)
        Slice(p, image, part.dest, part.source);
    return out;
}

QImage RoundedPhoto(const QImage& photo, int size) {
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size, size), size * 0.1, size * 0.1);
    p.setClipPath(path);
    p.drawImage(QRect(0, 0, size, size), photo);
    p.setClipping(false);
    p.drawImage(QRect(0, 0, size, size), Skin("thumbnail_effect_192.png"));
    return out;
}

// The main window: account strip, search strip, tabs and a friend list.
QImage MainWindow(QRgb skinColor, const QImage& picture) {
    const int w = 300, h = 440;
    FrameLook look{true, true, true, true, 0, skinColor, picture};
    QImage window = PaintFrame(w, h, look);
    QPainter p(&window);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect client(1, 29, w - 2, h - 29 - 9);
    if (skinColor)
        DrawVeil(p, client, skinColor, picture);
    p.translate(client.topLeft());
    const int cw = client.width();
    // Account strip, 75 high.
    if (!skinColor)
        ThreeSlices(p, Skin("bg_me.png"), QRect(0, 0, cw, 75), 2, 5, Skin("bg_me.png").width() - 9, 2);
    p.drawImage(8, 12, RoundedPhoto(Skin("room_list_photo_no_213.png"), 50));
    p.setFont(Face(13, true));
    p.setPen(QColor(0x22, 0x22, 0x22));
    p.drawText(QRect(67, 20, cw - 109, 15), Qt::AlignLeft | Qt::AlignVCenter, "김보벨");
    p.setFont(Face(12));
    p.setPen(QColor(0x85, 0x85, 0x85));
    p.drawText(QRect(67, 43, cw - 109, 15), Qt::AlignLeft | Qt::AlignVCenter, "오늘도 좋은 하루 보내세요");
    p.drawImage(cw - 36, 21, Skin("btn_account.png"));
    // Search strip, 40 high.
    p.translate(0, 75);
    ThreeSlices(p, Skin("textfield.png"), QRect(6, 6, cw - 45 - 6, 28), 4, 4, 5, 4);
    p.drawImage(QRect(13, 13, 15, 14), Skin("icn_search.png"));
    p.setFont(Face(12));
    p.setPen(QColor(0xA0, 0xA6, 0xAB));
    p.drawText(QRect(34, 6, 150, 28), Qt::AlignLeft | Qt::AlignVCenter, "이름 검색");
    p.drawImage(QRect(cw - 70, 13, 14, 14), Skin("icn_search_close_n.png"));
    p.drawImage(QRect(cw - 38, 6, 34, 28), Skin("icn_group_n.png"));
    // Tabs, 30 high.
    p.translate(0, 40);
    if (!skinColor) {
        ThreeSlices(p, Skin("tab_01_n_o.png"), QRect(0, 0, cw / 2, 30), 4, 4, 5, 4);
        ThreeSlices(p, Skin("tab_01_d.png"), QRect(cw / 2, 0, cw - cw / 2, 30), 4, 4, 5, 4);
        p.setPen(QColor(0xB1, 0xB4, 0xB5));
        p.drawLine(cw / 2, 0, cw / 2, 29);
    }
    p.setFont(Face(12, true));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, cw / 2, 30), Qt::AlignCenter, "친구");
    p.setPen(QColor(0x79, 0x7B, 0x7B));
    p.drawText(QRect(cw / 2, 0, cw - cw / 2, 30), Qt::AlignCenter, "대화");
    // A group header (21 high) and three friends (56 high).
    p.translate(0, 30);
    p.fillRect(0, 0, cw, 21, skinColor ? QColor::fromRgba(0xAAFFFFFF) : QColor(0xF0, 0xF2, 0xF3));
    p.setPen(QColor(0xDC, 0xDC, 0xDC));
    p.drawLine(0, 20, cw, 20);
    p.setFont(Face(11, true));
    p.setPen(QColor(0x53, 0x53, 0x55));
    p.drawText(QRect(8, 5, 200, 13), Qt::AlignLeft | Qt::AlignVCenter, "즐겨찾기");
    QImage on = Skin("icn_index_fold_open_n.png");
    p.drawImage(cw - on.width() - 9, 5, on);
    const char* names[] = {"이하늘", "박민준", "최서연"};
    const char* notes[] = {"주말에 만나요!", "", "회의 중"};
    for (int i = 0; i < 3; ++i) {
        const int top = 21 + i * 56;
        if (i == 1)
            p.fillRect(1, top + 1, cw - 1, 55, skinColor ? QColor::fromRgba(0xC8FFFFFF) : QColor(0xED, 0xEE, 0xF0));
        p.setPen(QColor(0xE1, 0xE1, 0xE1));
        p.drawLine(0, top + 55, cw, top + 55);
        p.drawImage(6, top + 7, RoundedPhoto(Skin("room_list_photo_no_213.png"), 42));
        p.setFont(Face(13));
        p.setPen(QColor(0x22, 0x22, 0x22));
        p.drawText(QRect(58, top + 10, 160, 16), Qt::AlignLeft | Qt::AlignVCenter, names[i]);
        p.setFont(Face(12));
        p.setPen(QColor(0x85, 0x85, 0x85));
        p.drawText(QRect(58, top + 30, 160, 16), Qt::AlignLeft | Qt::AlignVCenter, notes[i]);
        if (i == 0) {
            QImage badge = Skin("icn_countmsg.png");
            const int tw = 10, l = cw - tw - 20;
            Slice(p, badge, QRect(l, top + 30, 9, badge.height()), QRect(0, 0, 9, badge.height()));
            Slice(p, badge, QRect(l + 9, top + 30, tw - 10, badge.height()), QRect(9, 0, 6, badge.height()));
            Slice(p, badge, QRect(l + tw - 1, top + 30, 9, badge.height()),
                  QRect(badge.width() - 9, 0, 9, badge.height()));
            p.setFont(Face(12));
            p.setPen(Qt::white);
            p.drawText(QRect(l + 3, top + 31, tw + 4, badge.height()), Qt::AlignCenter, "3");
        }
    }
    return window;
}

QImage LoginView() {
    const int w = 300, h = 440;
    FrameLook look{true, true, true, true, -1, 0, QImage()};
    QImage window = PaintFrame(w, h, look);
    QPainter p(&window);
    p.translate(1, 29);
    const int cw = w - 2, b = h - 29 - 9, cx = cw / 2;
    p.drawImage(QRect(cx - 78, 72, 156, 27), Skin("icn_logo_164.png"));
    p.drawImage(QRect(cx - 123, 171, 246, 33), Skin("textfield_02_n.png"));
    p.setFont(Face(12));
    p.setPen(QColor(0x69, 0x6A, 0x6C));
    p.drawText(QRect(cx - 111, 171, 200, 33), Qt::AlignLeft | Qt::AlignVCenter, "대한민국 +82");
    p.drawImage(QRect(cx + 103, 184, 11, 7), Skin("icon_arrow_01_un.png"));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(cx - 123, 214, 178, 29), Skin("textfield_02_s.png"));
    p.drawImage(QRect(cx - 123, 248, 178, 29), Skin("textfield_02_n.png"));
    p.setPen(QColor(0xA0, 0xA6, 0xAB));
    p.drawText(QRect(cx - 113, 214, 160, 29), Qt::AlignLeft | Qt::AlignVCenter, "휴대폰 번호");
    p.drawText(QRect(cx - 113, 248, 160, 29), Qt::AlignLeft | Qt::AlignVCenter, "비밀번호");
    p.drawImage(cx + 55 + 16, 214, Skin("btn_login_n.png"));
    p.drawImage(QRect(cx - 119, 292, 13, 13), Skin("icn_checkbox.png"));
    p.drawImage(QRect(cx - 119 + 2, 292 + 3, 9, 7), Skin("icn_check2.png"));
    p.drawImage(QRect(cx - 4, 292, 13, 13), Skin("icn_checkbox.png"));
    p.setFont(Face(11));
    p.setPen(Qt::black);
    p.drawText(QRect(cx - 97, 293, 70, 13), Qt::AlignLeft | Qt::AlignVCenter, "자동 로그인");
    p.drawText(QRect(cx + 18, 293, 100, 13), Qt::AlignLeft | Qt::AlignVCenter, "비밀번호 저장");
    p.fillRect(QRect(20, b - 33, cw - 40, 1), QColor(0xE8, 0xE9, 0xE9));
    p.setFont(Face(12));
    p.setPen(QColor(0x70, 0x73, 0x78));
    p.drawText(QRect(cx - 73, b - 22, 95, 17), Qt::AlignLeft | Qt::AlignVCenter, "보벨 설치하기");
    p.drawImage(QRect(cx + 23, b - 23, 12, 13), Skin("icn_android_o.png"));
    p.drawImage(QRect(cx + 41, b - 23, 12, 13), Skin("icn_t_n.png"));
    p.drawImage(QRect(cx + 60, b - 23, 10, 13), Skin("icn_apple_n.png"));
    p.drawImage(cx - 11, 124, Skin("ico_loading.gif"));
    return window;
}

// A skinned menu: items 23 high, separators 2, the check image at (3, 7), the highlight in the skin colour.
QImage Menu(QRgb skinColor) {
    const int w = 170;
    const struct {
        const char* text;
        bool separator, checked, selected;
    } items[] = {{"대화 하기(G)\tCtrl+G", false, false, false},
                 {"", true, false, false},
                 {"항상 위", false, true, true},
                 {"스킨 설정", false, false, false},
                 {"로그아웃", false, false, false}};
    int h = 0;
    for (auto& item : items)
        h += item.separator ? 2 : 23;
    QImage menu(w + 2, h + 2, QImage::Format_ARGB32);
    menu.fill(QColor(0xA0, 0xA8, 0xB0));
    QPainter p(&menu);
    p.setRenderHint(QPainter::Antialiasing);
    QColor skin = QColor::fromRgba(skinColor);
    int y = 1;
    for (auto& item : items) {
        const int ih = item.separator ? 2 : 23;
        p.save();
        p.translate(1, y);
        p.fillRect(0, 0, w, ih, QColor(0xFA, 0xFA, 0xFA));
        if (item.separator) {
            QLinearGradient g(0, 0, w, 0);
            QColor a = skin, b = skin;
            a.setAlpha(0xC8);
            b.setAlpha(0x1E);
            g.setColorAt(0, a);
            g.setColorAt(1, b);
            p.fillRect(20, 0, w - 23, ih, g);
        }
        p.fillRect(19, 0, 1, ih, QColor(0xE2, 0xE2, 0xE2));
        p.fillRect(20, 0, 1, ih, Qt::white);
        if (item.selected) {
            p.setPen(skin);
            p.setBrush(skin);
            p.drawRoundedRect(QRectF(21.5, 0.5, w - 22, ih - 1), 2, 2);
            p.setBrush(QColor::fromRgba(0x32FFFFFF));
            p.drawRoundedRect(QRectF(21.5, 0.5, w - 22, ih - 1), 2, 2);
        }
        if (!item.separator) {
            QString text = QString::fromUtf8(item.text);
            QString shortcut;
            if (text.contains('\t')) {
                shortcut = text.section('\t', 1);
                text = text.section('\t', 0, 0);
            }
            bool dark = (skin.red() + skin.green() + skin.blue()) / 3 < 124;
            p.setPen(item.selected && dark ? Qt::white : Qt::black);
            p.setFont(Face(12));
            p.drawText(QRect(23, 3, w - 23, ih - 3), Qt::AlignLeft | Qt::AlignVCenter, text);
            p.drawText(QRect(13, 3, w - 23, ih - 3), Qt::AlignRight | Qt::AlignVCenter, shortcut);
        }
        if (item.checked)
            p.drawImage(3, 7, Skin("icn_check.png"));
        p.restore();
        y += ih;
    }
    return menu;
}

QRgb AverageColour(const QImage& image) {
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            QRgb c = image.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
            ++n;
        }
    }
    return qRgb(int(r / n), int(g / n), int(b / n));
}

void Place(QImage& sheet, int& x, int& y, int& rowHeight, const QImage& image, const QString& label) {
    if (x + image.width() + 10 > sheet.width()) {
        x = 10;
        y += rowHeight + 24;
        rowHeight = 0;
    }
    QPainter p(&sheet);
    p.drawImage(x, y, image);
    p.setFont(Face(10));
    p.setPen(QColor(0x40, 0x48, 0x50));
    p.drawText(QRect(x, y + image.height() + 2, std::max(image.width(), 90), 14), Qt::AlignLeft, label);
    x += std::max(image.width(), 90) + 14;
    rowHeight = std::max(rowHeight, image.height());
}

}  // namespace

// The slices of caption and borders join into unbroken lines at any window width: the caption's bottom row is one
// separator colour, the outline runs down both sides, and corners outside the rounded region stay clear.
TEST(SkinLook, FrameSlicesJoinWithoutSeams) {
    for (bool mainStyle : {true, false}) {
        SCOPED_TRACE(mainStyle ? "main" : "pop-up");
        for (int width : {120, 333}) {
            FrameLook look{mainStyle, false, false, false, -1, 0, QImage()};
            QImage window = PaintFrame(width, 150, look);
            const QRgb separator = window.pixel(width / 2, 28);
            for (int x = 8; x < width - 8; ++x)
                ASSERT_EQ(window.pixel(x, 28), separator) << x;
            const QRgb outline = window.pixel(0, 60);
            EXPECT_EQ(window.pixel(width - 1, 60), outline);
            EXPECT_EQ(window.pixel(width / 2, 0), outline);  // the top edge is the same line
            EXPECT_EQ(window.pixel(width / 2, 149), outline);
            // The caption's side columns continue the side borders' colour.
            EXPECT_EQ(window.pixel(0, 20), outline);
            EXPECT_EQ(window.pixel(width - 1, 20), outline);
            const int band = mainStyle ? 9 : 4;  // the bottom border's first row
            EXPECT_EQ(window.pixel(width - 1, 150 - band), outline);
            EXPECT_EQ(window.pixel(0, 150 - band), outline);
        }
    }
}

// Stretched to the sizes the dialogs use, a text button looks the same at its left and right edges (the right
// edge is made from a single column, so an outline on one side only would show) and has a flat centre.
TEST(SkinLook, TextButtonsStretchEvenly) {
    for (const char* file : {"btn_02_n.png", "btn_02_o.png", "btn_02_r.png", "btn_03_n.png"}) {
        SCOPED_TRACE(file);
        for (QSize size : {QSize(50, 30), QSize(124, 42), QSize(90, 30), QSize(177, 33)}) {
            QImage button = NineSlice(Skin(file), size.width(), size.height());
            const int W = size.width(), H = size.height();
            for (int y = 2; y < H - 2; ++y) {
                ASSERT_EQ(button.pixel(0, y), button.pixel(W - 1, y)) << y;
                ASSERT_EQ(button.pixel(1, y), button.pixel(W - 2, y)) << y;
            }
            EXPECT_EQ(button.pixel(W / 2, H / 2), button.pixel(3, H / 2));
            EXPECT_EQ(button.pixel(W / 2, 1), button.pixel(W / 2, H / 2));
        }
    }
}

TEST(SkinLook, MockupsAndContactSheetSavedForReview) {
    QImage sky = Skin("skinsample/skin0.png"), night = Skin("skinsample/skin4.png");
    QImage blossom = Skin("skinsample/skin1.png");
    ASSERT_FALSE(sky.isNull());

    QImage mockups(1280, 1000, QImage::Format_ARGB32);
    mockups.fill(QColor(0x5A, 0x65, 0x70));
    {
        QPainter p(&mockups);
        p.drawImage(20, 20, MainWindow(0, QImage()));
        p.drawImage(340, 20, LoginView());
        p.drawImage(660, 20, MainWindow(AverageColour(sky), sky));
        p.drawImage(980, 20, MainWindow(AverageColour(night), night));
        p.drawImage(20, 480, MessageBox(true, "icon_question.png", "대화방을 나가시겠습니까?", 0));
        p.drawImage(20, 630,
                    MessageBox(false, "icon_information.png",
                               "파일 전송이 끝났습니다. 받은 파일은 다운로드 폴더에서 확인할 수 있습니다.", -1));
        p.drawImage(20, 780, MessageBox(false, "icon_stop.png", "서버와 연결에 실패했습니다", -1));
        p.drawImage(
            320, 480,
            MessageBox(true, "icon_question.png", "대화방을 나가시겠습니까?", 1, AverageColour(blossom), blossom));
        p.drawImage(320, 630, MessageBox(false, "icon_information.png", "스킨이 적용되었습니다.", -1, 0xFFABABAB));
        p.drawImage(320, 780,
                    MessageBox(true, "icon_question.png", "로그아웃 하시겠습니까?", -1, AverageColour(night), night));
        p.drawImage(620, 480, Menu(0xFFABABAB));
        p.drawImage(620, 620, Menu(AverageColour(night)));
        p.drawImage(820, 480, Menu(0xFFB7DFF1));
        // The skin settings' buttons: the same pictures at other sizes.
        p.fillRect(820, 640, 440, 120, Qt::white);
        struct {
            QRect place;
            const char* image;
            const char* caption;
        } buttons[] = {{{830, 650, 50, 30}, "btn_02_n.png", "적용"},
                       {{890, 650, 50, 30}, "btn_02_o.png", "취소"},
                       {{950, 650, 124, 42}, "btn_02_r.png", "사용자 이미지 선택"},
                       {{830, 700, 90, 30}, "btn_02_n.png", "사용자색상선택"},
                       {{930, 700, 177, 33}, "btn_03_n.png", "기존 번호로 로그인"}};
        for (const auto& b : buttons) {
            p.drawImage(b.place.topLeft(), NineSlice(Skin(b.image), b.place.width(), b.place.height()));
            p.setFont(Face(12));
            p.setPen(QColor(0x4D, 0x4A, 0x4A));
            p.drawText(b.place.translated(0, 1), Qt::AlignCenter, QString::fromUtf8(b.caption));
        }
    }
    EXPECT_FALSE(testing_support::SaveGrab(mockups, "skin_mockups").isEmpty());

    QImage sheet(1400, 1500, QImage::Format_ARGB32);
    sheet.fill(QColor(0xE4, 0xE8, 0xEC));
    int x = 10, y = 10, rowHeight = 0;
    QDir folder(QString::fromStdString(InstallPath("skin")));
    QStringList files = folder.entryList({"*.png", "*.gif"}, QDir::Files, QDir::Name);
    for (const QString& name : QDir(folder.filePath("common")).entryList({"*.png"}, QDir::Files, QDir::Name))
        files << "common/" + name;
    for (int n = 0; n < 7; ++n)
        files << QString("skinsample/skin_pre%1.png").arg(n);
    for (const QString& file : files) {
        QImage image = Skin(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        // Small pictures twice as large, pixel for pixel, so their lines can be judged.
        if (image.width() <= 40 && image.height() <= 40)
            image = image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (image.width() > 200)
            image = image.scaledToWidth(200, Qt::SmoothTransformation);
        Place(sheet, x, y, rowHeight, image, file);
    }
    EXPECT_FALSE(
        testing_support::SaveGrab(sheet.copy(0, 0, sheet.width(), y + rowHeight + 30), "skin_contact_sheet").isEmpty());
}
