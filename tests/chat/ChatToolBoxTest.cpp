// The chat tool strip: its colours with and without the skin colour, its four buttons, and the paths its file
// button hands on.
#include <gtest/gtest.h>

#include <filesystem>

#include "chat/ChatToolBox.h"
#include "core/VorbelApp.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/FileDialogAnswer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FileDialogEx.h"
#include "ui/SkinMngr.h"

using namespace testing_support;

namespace {

unsigned Channel(unsigned rgb, int shift) {
    return (rgb >> shift) & 0xFF;
}

// Whether two colours differ by at most one step in each channel.
bool Near(unsigned a, unsigned b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift))) > 1)
            return false;
    }
    return true;
}

struct ToolBoxFixture : ::testing::Test {
    void SetUp() override {
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        ASSERT_TRUE(parent.CreateTopLevel(CRect(50, 50, 350, 100)));
        ASSERT_TRUE(strip.Create(&parent, 0));
        strip.SetWindowPos(nullptr, 0, 10, 300, 28, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    void TearDown() override {
        strip.DestroyWindow();
        theApp.m_strSkinFolder = m_savedSkin;
    }
    ui_testing::RecorderWnd parent;
    CChatToolBox strip;
    CString m_savedSkin;
};

TEST_F(ToolBoxFixture, PaintsGreyOrTheWashedSkinColourWithItsEdgeLines) {
    CSkinMngr* skin = CSkinMngr::GetInstance();
    const bool savedUse = skin->m_bUseSkinColor;
    const Gdiplus::ARGB savedColor = skin->m_skinColor;
    struct Case {
        const char* name;
        bool skinColour;
        unsigned body;
    };
    // The skin colour 0x336699 under white at alpha 0x3C: c + (255 - c) * 60 / 255.
    const Case cases[] = {
        {"plain", false, 0xE8E9EBu},
        {"skin colour", true, 0x638AB1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skin->m_bUseSkinColor = c.skinColour;
        skin->m_skinColor = 0xFF336699;
        strip.Invalidate(TRUE);
        const QImage grab = Grab(parent.m_hWnd);
        SaveGrab(grab, QStringLiteral("chat-tool-strip-") + QString::fromLatin1(c.name).replace(' ', '-'));
        // Right of the buttons: the top line, the white line under it, the body and the bottom line.
        EXPECT_EQ(RgbAt(grab, 200, 10), 0xD0D1D3u);
        EXPECT_EQ(RgbAt(grab, 200, 11), 0xFFFFFFu);
        EXPECT_TRUE(Near(RgbAt(grab, 200, 20), c.body)) << std::hex << RgbAt(grab, 200, 20);
        EXPECT_EQ(RgbAt(grab, 200, 37), 0xD0D1D3u);
    }
    skin->m_bUseSkinColor = savedUse;
    skin->m_skinColor = savedColor;

    // The four buttons stand where the strip puts them, sized to their pictures.
    const std::pair<CImageButton*, CPoint> buttons[] = {
        {&strip.m_btnFile, {6, 3}},
        {&strip.m_btnEmoticon, {33, 4}},
        {&strip.m_btnClipboard, {60, 3}},
        {&strip.m_btnCapture, {87, 3}},
    };
    for (const auto& [button, at] : buttons) {
        CRect r;
        button->GetWindowRect(&r);
        strip.ScreenToClient(&r);
        EXPECT_EQ(r, CRect(at, CSize(22, 22)));
    }
}

TEST_F(ToolBoxFixture, TheFileDialogsChoiceBecomesItsPathsInOrder) {
    TempHome home;
    const std::filesystem::path folder = home.Root() / "send";
    for (const char* name : {"a.txt", "b photo.jpg", "c"})
        ui_testing::WriteBytes(folder / name, "x");
    const QString dir = QString::fromStdString(folder.string());

    CFileDialogEx dialog(&strip);
    ui_testing::DialogAnswer answer({dir + "/a.txt", dir + "/b photo.jpg", dir + "/c"});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const std::wstring d = dir.toStdWString();
    EXPECT_EQ(CChatToolBox::ChosenPaths(dialog),
              (std::vector<std::wstring>{d + L"/a.txt", d + L"/b photo.jpg", d + L"/c"}));

    CFileDialogEx cancelled(&strip);
    ui_testing::DialogAnswer none({});
    ASSERT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(CChatToolBox::ChosenPaths(cancelled).empty());
    AfxGetApp()->WriteProfileString(L"Setting", L"FileDialog", L"");
}

}  // namespace
