#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/Digests.h"
#include "core/MyInfo.h"
#include "tests/support/TempHome.h"

namespace {

TEST(MyInfo, UserFolderIsNamedByTheIdsDigest) {
    TempHome home;
    CMyInfo* me = CMyInfo::GetInstance();
    EXPECT_EQ(me, CMyInfo::GetInstance());
    EXPECT_EQ(me->GetCountryCode(), L"KR");

    me->SetUserId(L"user01");
    const CString folder = me->GetUserFolder();
    EXPECT_EQ(folder, CString(TempHome::Folder(home.Data()).c_str()) + L"Quillfen/" +
                          CString(Md5HexWide(L"user01").c_str()) + L"/");
    EXPECT_EQ(folder.Right(33).Left(32), CString(Md5Hex("user01").c_str()));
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

    // The next login of the same id finds what was set.
    me->OpenUser(L"user01");
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowGroup", L"0"), L"1");
    me->Reset();
}

}  // namespace
