// The own profile edited in its dialog: on OK the name (unless blank) and the status reach the account and the
// server; a chosen photo is shown at once and asks for the upload server; Cancel, a missing own photo and an
// unreadable photo file change nothing; a photo that cannot be uploaded gives way to the old one.
#include <gtest/gtest.h>

#include <fstream>

#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/mainwnd/RecordingDialogs.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/InforDlg.h"

using namespace mainwnd_testing;

namespace {

constexpr Gdiplus::ARGB kOldColour = 0xFFC03020;

struct ProfileFixture : ViewFixture {
    ProfileFixture() : dialogs(RecordDialogsOf(view)) { CMyInfo::GetInstance()->SetPhoto(PlainPhoto(kOldColour)); }
    void Edit() { view.EditOwnProfile(CMyInfo::GetInstance()->GetPhoto()); }

    std::shared_ptr<RecordingDialogs::State> dialogs;
};

}  // namespace

TEST(OwnProfile, OkStoresAndSendsTheStatusAlwaysAndTheNameUnlessItIsBlank) {
    struct Case {
        const wchar_t* name;
        const wchar_t* status;
        std::vector<std::string> lines;
        const wchar_t* nameAfter;
    };
    const Case cases[] = {
        {L" 민준 ", L"안녕", {"S:01012345678:T:N: 민준 ", "S:01012345678:T:S:안녕"}, L" 민준 "},
        {L"   ", L"", {"S:01012345678:T:S:"}, L"김민준"},
        {L"\t\u3000 \u3164\u200B", L"", {"S:01012345678:T:S:"}, L"김민준"},
        {L"민준:회사",
         L"회의 중: 3시",
         {"S:01012345678:T:N:민준:회사", "S:01012345678:T:S:회의 중: 3시"},
         L"민준:회사"},
        {L"김민준", L"안녕", {"S:01012345678:T:N:김민준", "S:01012345678:T:S:안녕"}, L"김민준"},
    };
    for (const Case& c : cases) {
        ProfileFixture f;
        HandlerLink link;
        ASSERT_TRUE(link.IsOpen());
        f.dialogs->profile = {c.name, c.status, L""};
        f.Edit();
        EXPECT_EQ(f.dialogs->calls, std::vector<std::string>{"own profile (dim)"});
        EXPECT_EQ(CDimWnd::Current(), nullptr) << "the overlay goes with the dialog";
        EXPECT_EQ(link.Sent(), c.lines) << "no photo: no server-list request either";
        EXPECT_EQ(CMyInfo::GetInstance()->GetName(), c.nameAfter);
        EXPECT_EQ(CMyInfo::GetInstance()->GetStatusMessage(), c.status);
        EXPECT_EQ(MiddleOfOwnPhoto(), kOldColour);
    }
}

TEST(OwnProfile, CancelALogOutMeanwhileAndAMissingOwnPhotoChangeNothing) {
    ProfileFixture f;
    HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    f.dialogs->profile = {L"새 이름", L"새 상태", L""};
    f.dialogs->profileOk = false;
    f.Edit();
    EXPECT_EQ(f.dialogs->calls.size(), 1u);
    EXPECT_EQ(CMyInfo::GetInstance()->GetName(), L"김민준");

    f.dialogs->profileOk = true;
    f.view.EditOwnProfile(nullptr);
    EXPECT_EQ(f.dialogs->calls.size(), 1u) << "without a photo the dialog does not open";
    EXPECT_TRUE(link.Sent().empty());

    // The account logs out while the dialog is open: what was entered reaches neither the next account nor the server.
    f.dialogs->whileProfileOpen = [] { CMyInfo::GetInstance()->Reset(); };
    f.Edit();
    EXPECT_EQ(f.dialogs->calls.size(), 2u);
    EXPECT_TRUE(CMyInfo::GetInstance()->GetName().IsEmpty());
    EXPECT_TRUE(CMyInfo::GetInstance()->GetStatusMessage().IsEmpty());
    EXPECT_TRUE(link.Sent().empty());
}

TEST(OwnProfile, AChosenPhotoShowsAtOnceAndTheOldOneComesBackWhenItCannotBeUploaded) {
    ProfileFixture f;
    HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    CString told;

    // A file that is no picture: told, nothing changes, nothing is asked of the server.
    const std::filesystem::path text = f.home.Root() / "notes.png";
    std::ofstream(text) << "not a picture";
    f.dialogs->profile = {L"", L"", text.c_str()};
    auto answer = AnswerNextBox(told);
    f.Edit();
    EXPECT_FALSE(told.IsEmpty());
    EXPECT_EQ(MiddleOfOwnPhoto(), kOldColour);
    EXPECT_EQ(link.Sent(), std::vector<std::string>{"S:01012345678:T:S:"});

    // A picture: shown at once (before any upload), and the upload server is asked for.
    answer = AnswerNextBox(told);
    const std::filesystem::path chosen = f.home.Root() / "chosen.png";
    ui_testing::WritePng(chosen, ui_testing::Filled(300, 200, 0xFF3080C0));
    f.dialogs->profile = {L"", L"", chosen.c_str()};
    f.Edit();
    EXPECT_TRUE(told.IsEmpty());
    ASSERT_NE(CMyInfo::GetInstance()->GetPhoto(), nullptr);
    EXPECT_EQ(CMyInfo::GetInstance()->GetPhoto()->GetWidth(), 145u);
    EXPECT_NE(MiddleOfOwnPhoto(), kOldColour);
    const std::vector<std::string> sent = link.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].rfind("!:D:", 0), 0u) << sent[1];

    // The server names no profile-file server: the photo cannot go anywhere, the user is told, the old one is back.
    f.view.Photos().OnServerInfo(nullptr, chosen.wstring(), 1);
    EXPECT_FALSE(told.IsEmpty());
    EXPECT_EQ(MiddleOfOwnPhoto(), kOldColour);
    EXPECT_TRUE(link.Sent().empty()) << "no photo line";
    EXPECT_TRUE(std::filesystem::exists(chosen)) << "a photo from elsewhere is never deleted";

    // The photo editor's own file in the temporary folder goes once its upload will not happen.
    const CString savedTemp = theApp.m_strTempFolder;
    theApp.m_strTempFolder = TempHome::Folder(f.home.Root() / "Temp").c_str();
    const std::filesystem::path edited = f.home.Root() / "Temp" / "pro1A2B.tmp";
    std::filesystem::create_directories(edited.parent_path());
    ui_testing::WritePng(edited, ui_testing::Filled(300, 200, 0xFF3080C0));
    answer = AnswerNextBox(told);
    f.dialogs->profile = {L"", L"", edited.c_str()};
    f.Edit();
    link.Sent();
    f.view.Photos().OnServerInfo(nullptr, edited.wstring(), 1);
    theApp.m_strTempFolder = savedTemp;
    EXPECT_FALSE(std::filesystem::exists(edited));
}
