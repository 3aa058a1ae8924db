// The default skin as the real windows and buttons put it together: the caption and borders of a skinned dialog
// join without seams at any width, and the dialogs' text button stretches its pictures evenly. Saves the dialogs
// and a contact sheet of every picture under test-output/ for a person to look at (the program's windows
// themselves are shown by the showcase program, bin/ui_showcase).
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>

#include "core/VorbelApp.h"
#include "platform/gdiplus/Gdiplus.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/tools/InstallFolder.h"
#include "ui/BaseDlg.h"
#include "ui/ImageTextButton.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

namespace {

QImage Skin(const QString& file) {
    QImage image(QString::fromStdString(InstallPath("skin/")) + file);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QFont Face(int pixels, bool bold = false) {
    QFont font("NanumGothic");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The shared skin resources loaded from the install folder's default skin, with the skin colour off.
class DefaultSkin {
public:
    DefaultSkin() : m_savedFolder(theApp.m_strSkinFolder) {
        res::RegisterProgramResources();
        theApp.m_strSkinFolder = WideAscii(InstallPath("skin/")).c_str();
        CResManager::GetInstance()->Load();
        CSkinMngr* skin = CSkinMngr::GetInstance();
        m_savedMode = skin->m_bUseSkinColor;
        skin->m_bUseSkinColor = false;
    }
    ~DefaultSkin() {
        CSkinMngr::GetInstance()->m_bUseSkinColor = m_savedMode;
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedFolder;
    }

private:
    CString m_savedFolder;
    bool m_savedMode = false;
};

// A skinned dialog of the given frame style and size, as the screen shows it.
QImage DialogAt(bool mainStyle, int width, int height) {
    CBaseDlg dlg(IDD_GROUP_NAME_INPUT, nullptr, TRUE);
    dlg.m_skinFrame.m_bMainStyle = mainStyle;
    if (!dlg.Create(IDD_GROUP_NAME_INPUT, nullptr))
        return QImage();
    dlg.SetWindowPos(nullptr, 50, 50, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const QImage grab = testing_support::Grab(dlg.m_hWnd);
    dlg.DestroyWindow();
    return grab;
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
// separator colour, the outline runs round the window, and the caption's sides continue the side borders.
TEST(SkinLook, FrameSlicesJoinWithoutSeams) {
    DefaultSkin skin;
    for (bool mainStyle : {true, false}) {
        SCOPED_TRACE(mainStyle ? "main" : "pop-up");
        for (int width : {160, 333}) {
            const QImage window = DialogAt(mainStyle, width, 150);
            ASSERT_EQ(window.size(), QSize(width, 150));
            testing_support::SaveGrab(window, QStringLiteral("skin_frame_%1_%2").arg(mainStyle ? "main" : "popup")
                                                  .arg(width));
            const QRgb separator = window.pixel(width / 2, 28);
            for (int x = 8; x < width - 8; ++x)
                ASSERT_EQ(window.pixel(x, 28), separator) << x;
            const QRgb outline = window.pixel(0, 60);
            EXPECT_EQ(window.pixel(width - 1, 60), outline);
            EXPECT_EQ(window.pixel(width / 2, 0), outline);  // the top edge is the same line
            EXPECT_EQ(window.pixel(width / 2, 149), outline);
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
            const int W = size.width(), H = size.height();
            std::unique_ptr<Gdiplus::Bitmap> button(
                CImageTextButton::MakeStateImage(WideAscii(InstallPath("skin/") + file).c_str(), W, H));
            ASSERT_NE(button, nullptr);
            auto at = [&](int x, int y) {
                Gdiplus::Color c;
                button->GetPixel(x, y, &c);
                return c.GetValue();
            };
            for (int y = 2; y < H - 2; ++y) {
                ASSERT_EQ(at(0, y), at(W - 1, y)) << y;
                ASSERT_EQ(at(1, y), at(W - 2, y)) << y;
            }
            EXPECT_EQ(at(W / 2, H / 2), at(3, H / 2));
            EXPECT_EQ(at(W / 2, 1), at(W / 2, H / 2));
        }
    }
}

TEST(SkinLook, ContactSheetOfEveryPictureSavedForReview) {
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
