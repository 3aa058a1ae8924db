#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/ProfilePhoto.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tests/core/ImageTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

TEST(MyInfo, UserFolderIsNamedByTheIdsDigest) {
    TempHome home;
    CMyInfo* me = CMyInfo::GetInstance();
    EXPECT_EQ(me, CMyInfo::GetInstance());
    EXPECT_EQ(me->GetCountryCode(), L"KR");

    me->SetUserId(L"user01");
    const CString folder = me->GetUserFolder();
    // The folder's name is the MD5 of "user01" in upper-case hexadecimal, worked out apart from the code.
    EXPECT_EQ(folder, CString(TempHome::Folder(home.Data()).c_str()) + L"Quillfen/B75705D7E35E7014521A46B532236EC3/");
    EXPECT_FALSE(std::filesystem::exists(folder.GetString()));  // SetUserId creates nothing

    me->SetUserId(L"User01");
    EXPECT_NE(me->GetUserFolder(), folder);  // case matters
    me->SetUserId(L"user01");
    EXPECT_EQ(me->GetUserFolder(), folder);
    me->Reset();
}

TEST(MyInfo, OpenUserAndResetKeepThePerUserSettings) {
    TempHome home;
    CMyInfo* me = CMyInfo::GetInstance();
    me->OpenUser(L"user01");
    const CString folder = me->GetUserFolder();
    EXPECT_TRUE(std::filesystem::is_directory(folder.GetString()));
    EXPECT_EQ(GetUserConfig().GetPath(), (folder + L"config.xml").str());

    const CString temp = me->GetUserFolder(L"temp");
    EXPECT_EQ(temp, folder + L"temp/");
    EXPECT_TRUE(std::filesystem::is_directory(temp.GetString()));

    me->SetName(L"김철수");
    me->SetStatusMessage(L"hello");
    me->SetSkinImage(L"");  // an empty path keeps the current picture
    EXPECT_EQ(me->GetSkinImage(), nullptr);
    GetUserConfig().SetValue(L"ShowGroup", L"1");
    me->Reset();

    EXPECT_TRUE(me->GetUserId().IsEmpty());
    EXPECT_TRUE(me->GetUserFolder().IsEmpty());
    EXPECT_TRUE(me->GetName().IsEmpty());
    EXPECT_TRUE(me->GetStatusMessage().IsEmpty());
    EXPECT_EQ(me->GetCountryCode(), L"KR");
    EXPECT_TRUE(GetUserConfig().Tree().empty());
    // Logged out: no sub-folder, and none made in the current directory.
    const std::filesystem::path stray = std::filesystem::current_path() / "strayTempTest";
    EXPECT_TRUE(me->GetUserFolder(L"strayTempTest").IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(stray));
    std::filesystem::remove(stray);

    // The next login of the same id finds what was set.
    me->OpenUser(L"user01");
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowGroup", L"0"), L"1");
    me->Reset();
}

TEST(MyInfo, OwnPhotoAndSkinPictureAreOwnedAndReplaced) {
    TempHome home;
    CMyInfo* me = CMyInfo::GetInstance();
    me->OpenUser(L"user01");

    // The skin picture is read from its file; a new file replaces it, an empty path keeps it.
    const auto first = home.Root() / "skin1.png";
    const auto second = home.Root() / "skin2.jpg";
    image_test::Save(*image_test::Solid(30, 20, 0xFF336699u), first, L"image/png");
    image_test::Save(*image_test::Solid(64, 48, 0xFF996633u), second, L"image/jpeg");
    me->SetSkinImage(first.wstring().c_str());
    ASSERT_NE(me->GetSkinImage(), nullptr);
    EXPECT_EQ(me->GetSkinImage()->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(me->GetSkinImage()->GetWidth(), 30u);
    EXPECT_EQ(gdiplus_test::Pixel(*me->GetSkinImage(), 5, 5), 0xFF336699u);
    me->SetSkinImage(second.wstring().c_str());
    EXPECT_EQ(me->GetSkinImage()->GetWidth(), 64u);
    Gdiplus::Bitmap* kept = me->GetSkinImage();
    me->SetSkinImage(L"");
    EXPECT_EQ(me->GetSkinImage(), kept);
    // A file that cannot be read leaves a picture that failed to load and draws nothing.
    me->SetSkinImage((home.Root() / "missing.png").wstring().c_str());
    ASSERT_NE(me->GetSkinImage(), nullptr);
    EXPECT_NE(me->GetSkinImage()->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(me->GetSkinImage()->GetWidth(), 0u);

    // The own photo is taken over as given: the rounded 145-pixel picture the main view makes.
    auto source = image_test::Quarters(200, 120);
    me->SetPhoto(MakeProfilePhoto145(source.get()));
    ASSERT_NE(me->GetPhoto(), nullptr);
    EXPECT_EQ(me->GetPhoto()->GetWidth(), 145u);
    me->SetPhoto(me->GetPhoto());  // the same picture again is kept, not freed
    EXPECT_EQ(me->GetPhoto()->GetWidth(), 145u);
    me->SetPhoto(MakeProfilePhoto75(source.get()));
    EXPECT_EQ(me->GetPhoto()->GetWidth(), 75u);

    me->Reset();
    EXPECT_EQ(me->GetPhoto(), nullptr);
    EXPECT_EQ(me->GetSkinImage(), nullptr);
    me->SetPhoto(nullptr);
    EXPECT_EQ(me->GetPhoto(), nullptr);
}

}  // namespace
