// The own profile edited in the program's own dialog over the logged-in main view: what is typed reaches the
// account and the local service as profile lines, cleaned by the dialog; an unchanged name sends only the status.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/VorbelDialogs.h"
#include "contacts/MyProfileDlg.h"
#include "tests/e2e/KimChatFixture.h"

using namespace e2e_testing;

namespace {

class OwnProfileEndToEnd : public KimChatFixture {
protected:
    void SetUp() override {
        m_savedFactory = CVorbelMainView::s_dialogsFactory;
        InstallVorbelDialogs();
        StartKimSession();
        auto* photo = new Gdiplus::Bitmap(145, 145, PixelFormat32bppARGB);
        CMyInfo::GetInstance()->SetPhoto(photo);
    }
    void TearDown() override {
        EndKimSession();
        CVorbelMainView::s_dialogsFactory = m_savedFactory;
    }
    // Opens the own profile from the main view and types into the dialog; false when no such dialog showed.
    bool Edit(const wchar_t* name, const wchar_t* status) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<CMyProfileDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            if (!dlg)
                return;
            shown = true;
            if (name)
                dlg->m_editName.SetWindowText(name);
            dlg->m_editStatus.SetWindowText(status);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        view.EditOwnProfile(CMyInfo::GetInstance()->GetPhoto());
        return shown;
    }

private:
    MainViewDialogsFactory m_savedFactory;
};

}  // namespace

TEST_F(OwnProfileEndToEnd, TypedNameAndStatusReachTheServiceCleanedAndAnUnchangedNameIsNotSentAgain) {
    ASSERT_TRUE(Edit(L" 민준\u3000 ", L"회의 중\r\n곧 돌아옴"));
    EXPECT_EQ(NextLine("S:"), "S:+821012345678:T:N:민준");
    EXPECT_EQ(NextLine("S:"), "S:+821012345678:T:S:회의 중 곧 돌아옴");
    EXPECT_EQ(CMyInfo::GetInstance()->GetName(), L"민준");
    EXPECT_EQ(CMyInfo::GetInstance()->GetStatusMessage(), L"회의 중 곧 돌아옴");

    ASSERT_TRUE(Edit(nullptr, L"퇴근"));
    EXPECT_EQ(NextLine("S:"), "S:+821012345678:T:S:퇴근");
    EXPECT_EQ(NextLine("S:", 500), "") << "the unchanged name goes out no more";
    EXPECT_EQ(CMyInfo::GetInstance()->GetName(), L"민준");
}
