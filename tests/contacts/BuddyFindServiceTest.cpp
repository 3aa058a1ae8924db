// The find-friend dialog searching on the local service as 김민준: an id nobody has, the same id twice, a friend
// the store already knows (no download), and a stranger whose small photo is fetched from the profile-file server.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "contacts/BuddyFindDlg.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/support/WindowTesting.h"

using namespace testing_support;
using vorbel_test::PumpUntil;

namespace {

const wchar_t kStranger[] = L"+821077770001";
const wchar_t kPark[] = L"+821034567890";
const wchar_t kChoi[] = L"+821045678900";
constexpr QRgb kStrangerPhoto = 0xFFD02828;

class BuddyFindService : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Started());
        // Someone 김민준 does not know yet, findable as "jimin77", with a photo put into the file store by hand.
        ASSERT_EQ(server.Control("ADDUSER +821077770001 vorbel1234 한지민 새로운 시작"), "OK");
        ASSERT_EQ(server.Control("SEARCHID +821077770001 jimin77"), "OK");
        const std::filesystem::path photos = std::filesystem::path(server.DataFolder()) / "files" / "photo";
        std::filesystem::create_directories(photos);
        ASSERT_TRUE(ui_testing::Filled(160, 160, kStrangerPhoto)
                        .save(QString::fromStdString((photos / "%2B821077770001").string()), "PNG"));
        StartKimSession();
        dialog = std::make_unique<CBuddyFindDlg>();
        ASSERT_TRUE(dialog->Create(&view));
        dialog->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        dialog.reset();
        EndKimSession();
    }
    // Types the id into the strip and presses its search button.
    void Search(const wchar_t* id) {
        dialog->m_wndSearch.m_edit.SetWindowText(id);
        CWnd* button = dialog->m_wndSearch.m_pSearchButton.get();
        CRect r;
        button->GetClientRect(&r);
        ClickClient(button->GetSafeHwnd(), r.CenterPoint());
    }
    // The one result row, once the answer is in; null when none came in time.
    GroupListEntry* WaitForRow(const wchar_t* key) {
        GroupListEntry* row = nullptr;
        PumpUntil(
            [&] {
                const std::vector<GroupListEntry*> rows = dialog->m_wndList.FindItemsByKey(key);
                row = rows.size() == 1 && dialog->m_wndList.GetItemCount() == 1 ? rows.front() : nullptr;
                return row != nullptr;
            },
            10000);
        return row;
    }

    std::unique_ptr<CBuddyFindDlg> dialog;
};

}  // namespace

TEST_F(BuddyFindService, NobodyIsShownOnceAndAKnownFriendComesFromTheStoreWithoutADownload) {
    // 최하은 is only in 김민준's phone book.
    ASSERT_EQ(dialog->m_wndList.FindItemsByKey(kChoi).size(), 1u);
    ASSERT_EQ(dialog->m_wndList.GetGroupAt(0)->strText, LangText(L"lang.buddyAddDlg.friends_know"));

    Search(L"nobody99");
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_wndList.GetGroupAt(0) == nullptr; }, 10000)) << "no answer";
    EXPECT_EQ(dialog->m_wndList.SearchResultMode, 1);
    SaveGrab(Grab(dialog->GetSafeHwnd()), "buddy-find-nobody");

    Search(L"nobody99");
    EXPECT_EQ(CSocketMDataHandler::GetInstance().GetPendingServerInfoCount(), 0u) << "the same id is not asked again";

    Search(L"jiho");
    GroupListEntry* row = WaitForRow(kPark);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->strText.str(), CBuddyMngr::GetInstance().FindBuddy(kPark)->name) << "the store's name";
    EXPECT_EQ(CBuddyAddListCtrl::FirstButtonCommand(row->strKey), ADDLIST_CMD_VIEW) << "a friend already";
    EXPECT_EQ(CSocketMDataHandler::GetInstance().GetPendingServerInfoCount(), 0u) << "no photo is fetched";
}

TEST_F(BuddyFindService, AStrangerFoundInAnyLetterCaseGetsTheSmallPhotoFromTheProfileFileServer) {
    Search(L"JIMIN77");
    GroupListEntry* row = WaitForRow(kStranger);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->strText, L"한지민");
    EXPECT_EQ(row->strSubText, L"새로운 시작");
    EXPECT_EQ(CBuddyAddListCtrl::FirstButtonCommand(row->strKey), ADDLIST_CMD_ADD);
    ASSERT_TRUE(PumpUntil([&] { return row->pThumbnail != nullptr; }, 10000)) << "the photo never came";
    Gdiplus::Color centre;
    row->pThumbnail->GetPixel(static_cast<INT>(row->pThumbnail->GetWidth() / 2),
                              static_cast<INT>(row->pThumbnail->GetHeight() / 2), &centre);
    // The skin's thumbnail effect lies over the photo: its colour still shows through.
    EXPECT_GT(centre.GetR(), 150) << std::hex << centre.GetValue();
    EXPECT_LT(centre.GetG(), 100) << std::hex << centre.GetValue();
    SaveGrab(Grab(dialog->GetSafeHwnd()), "buddy-find-stranger");
}

TEST_F(BuddyFindService, ADialogThatGoesWhileThePhotoIsOnItsWayLeavesNothingBehind) {
    Search(L"jimin77");
    ASSERT_NE(WaitForRow(kStranger), nullptr);
    // The server list's answer or the download may still be on its way: the answer then reaches nobody, the
    // transfer ends with the dialog and whatever it posted is freed with its event window.
    dialog.reset();
    // A later dialog searches as the first did.
    dialog = std::make_unique<CBuddyFindDlg>();
    ASSERT_TRUE(dialog->Create(&view));
    dialog->ShowWindow(SW_SHOW);
    Search(L"jimin77");
    GroupListEntry* row = WaitForRow(kStranger);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return row->pThumbnail != nullptr; }, 10000));
}
