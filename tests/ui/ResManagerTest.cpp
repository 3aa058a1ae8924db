// The resource manager: its font and image tables, the "dotum.11" and fallback-image answers for unknown keys,
// the two images scaled to 45 pixels, what an empty skin folder gives, and pictures read on first use.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "core/VorbelApp.h"
#include "tests/support/TempHome.h"
#include "ui/ResManager.h"

namespace {

void WritePng(const std::filesystem::path& path, int width, int height, QRgb color) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// Points the application's skin folder at a private one for the test and releases the resources afterwards.
class SkinFolder {
public:
    explicit SkinFolder(const TempHome& home) : m_folder(home.Root() / "skin") {
        std::filesystem::create_directories(m_folder);
        m_saved = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = TempHome::Folder(m_folder).c_str();
    }
    ~SkinFolder() {
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_saved;
    }
    std::filesystem::path Path(const char* name) const { return m_folder / name; }

private:
    std::filesystem::path m_folder;
    CString m_saved;
};

LOGFONTW LogFontOf(CFont* font) {
    LOGFONTW lf{};
    if (font)
        font->GetLogFont(&lf);
    return lf;
}

TEST(ResManager, UnknownKeysFallBackAndKnownKeysAreExact) {
    TempHome home;
    SkinFolder skin(home);
    WritePng(skin.Path("common/icn_logo_69.png"), 69, 20, 0xFF2C8BBF);
    WritePng(skin.Path("transparent_adjustment_bar.png"), 34, 3, 0xFF808080);
    CResManager* res = CResManager::GetInstance();
    res->Load();

    Gdiplus::Image* fallback = res->GetImage(L"no.such.key");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetWidth(), 0u);
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit;
    EXPECT_NE(fallback->GetBounds(&bounds, &unit), Gdiplus::Ok);  // every query on it fails

    CFont* gdiDefault = res->GetFont(L"dotum.11");
    Gdiplus::Font* gdipDefault = res->GetGdipFont(L"dotum.11");
    ASSERT_NE(gdiDefault, nullptr);
    ASSERT_NE(gdipDefault, nullptr);
    EXPECT_EQ(LogFontOf(gdiDefault).lfHeight, 11);

    struct FontCase {
        const wchar_t* key;
        bool gdiIsDefault;   // the GDI map has no such key
        bool gdipIsDefault;  // the GDI+ map has no such key
    };
    const FontCase fonts[] = {
        {L"dotum.9", true, false},        {L"gulim.16", true, false},       {L"dotum.underline.11", true, false},
        {L"dotum.bold.13", true, false},  {L"Arial.bold.12", true, false},  {L"arial.9", true, true},
        {L"gulim.bold.12", false, false}, {L"dotum.bold.17", false, false}, {L"", true, true},
    };
    for (const FontCase& c : fonts) {
        SCOPED_TRACE(testing::Message() << CString(c.key).GetString());
        EXPECT_EQ(res->GetFont(c.key) == gdiDefault, c.gdiIsDefault);
        EXPECT_EQ(res->GetGdipFont(c.key) == gdipDefault, c.gdipIsDefault);
    }
    EXPECT_FLOAT_EQ(res->GetGdipFont(L"dotum.9")->GetSize(), 9.0f);
    EXPECT_FLOAT_EQ(res->GetGdipFont(L"gulim.16")->GetSize(), 16.0f);
    EXPECT_EQ(res->GetGdipFont(L"dotum.underline.11")->GetStyle(), Gdiplus::FontStyleUnderline);
    LOGFONTW bold = LogFontOf(res->GetFont(L"gulim.bold.12"));
    EXPECT_EQ(bold.lfHeight, 12);
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_EQ(std::wstring(bold.lfFaceName), L"gulim");
    EXPECT_EQ(bold.lfPitchAndFamily, FF_SWISS | DEFAULT_PITCH);

    // "dotum.8" is the one GDI+ font in points: about 10.7 pixels at 96 dots per inch.
    Gdiplus::Font* points = res->GetGdipFont(L"dotum.8");
    EXPECT_EQ(points->GetUnit(), Gdiplus::UnitPoint);
    EXPECT_NEAR(points->EmPixels(96.0f), 10.67f, 0.01f);

    struct ImageCase {
        const wchar_t* key;
        bool isFallback;
        UINT width;
    };
    const ImageCase images[] = {
        {L"frame.Slider.bar", false, 34},  // capital S as in the table
        {L"frame.slider.bar", true, 0},    // letter case matters
        {L"frame.main.title", false, 69},      {L"title.img", false, 69},
        {L"frame.close.bt", false, 0},  // in the table, file missing: a failed image, not the fallback
        {L"login.login.noraml.but", false, 0}, {L"GroupList.GroupOn", false, 0},
        {L"grouplist.groupon", true, 0},
    };
    for (const ImageCase& c : images) {
        SCOPED_TRACE(testing::Message() << CString(c.key).GetString());
        Gdiplus::Image* image = res->GetImage(c.key);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image == fallback, c.isFallback);
        EXPECT_EQ(image->GetWidth(), c.width);
    }
    // Two keys, one file, two separate objects.
    EXPECT_NE(res->GetImage(L"frame.main.title"), res->GetImage(L"title.img"));
    // An unreadable file still gives its key an object, one that failed and draws nothing.
    EXPECT_NE(res->GetImage(L"frame.close.bt")->GetLastStatus(), Gdiplus::Ok);
}

TEST(ResManager, ScaledKeysKeepTheirProportionAndAreNullWithoutAFile) {
    struct Case {
        const char* name;
        int width, height;  // file written; 0 = no file
        UINT expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"wide", 90, 60, 45, 30},
        {"tall", 30, 90, 15, 45},
        {"square and small", 20, 20, 45, 45},
        {"missing", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        SkinFolder skin(home);
        if (c.width) {
            WritePng(skin.Path("room_list_photo_no_213.png"), c.width, c.height, 0xFF00FF00);
            WritePng(skin.Path("room_list_group_photo.png"), c.width, c.height, 0xFF0000FF);
        }
        CResManager* res = CResManager::GetInstance();
        res->Load();
        for (const wchar_t* key : {L"buddyprofile.ThumbBuddyImage", L"buddyprofile.RoomThumbBuddyImage"}) {
            Gdiplus::Image* image = res->GetImage(key);
            if (!c.width) {
                EXPECT_EQ(image, nullptr);
                continue;
            }
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetWidth(), c.expectedWidth);
            EXPECT_EQ(image->GetHeight(), c.expectedHeight);
        }
    }
}

TEST(ResManager, ReleaseEmptiesTheTablesAndLoadFillsThemAgain) {
    TempHome home;
    SkinFolder skin(home);
    WritePng(skin.Path("bg_top.png"), 18, 29, 0xFFFFFFFF);
    CResManager* res = CResManager::GetInstance();
    res->Load();
    Gdiplus::Image* fallback = res->GetImage(L"no.such.key");
    EXPECT_EQ(res->GetImage(L"frame.top")->GetHeight(), 29u);
    res->Release();
    EXPECT_EQ(res->GetImage(L"frame.top"), fallback);
    EXPECT_EQ(res->GetFont(L"dotum.11"), nullptr);
    EXPECT_EQ(res->GetGdipFont(L"gulim.12"), nullptr);
    res->Load();
    EXPECT_EQ(res->GetImage(L"frame.top")->GetHeight(), 29u);
    EXPECT_NE(res->GetFont(L"gulim.12"), nullptr);
}

TEST(ResManager, APictureIsReadWhenItsKeyIsFirstAskedForAndKeptFromThen) {
    TempHome home;
    SkinFolder skin(home);
    CResManager* res = CResManager::GetInstance();
    res->Load();
    // Written after the load: start-up must not have read the skin folder for a window that is not shown yet.
    WritePng(skin.Path("btn_login_n.png"), 72, 30, 0xFFFFE000);
    Gdiplus::Image* first = res->GetImage(L"login.login.noraml.but");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 72u);
    // Windows keep what they were lent: later asks give the same object, even when the file changed meanwhile.
    WritePng(skin.Path("btn_login_n.png"), 10, 10, 0xFF000000);
    EXPECT_EQ(res->GetImage(L"login.login.noraml.but"), first);
    EXPECT_EQ(first->GetWidth(), 72u);
}

}  // namespace
