// The window services of the application core: the message box over the dimmed main window, the broadcasts to
// the open dialogs, closing them all, bringing a window to the front and the bridge page.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "core/WindowUtils.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BaseDlg.h"
#include "ui/DimWnd.h"
#include "ui/InforDlg.h"
#include "ui/UiMessages.h"

namespace {

using namespace ui_testing;
using testing_support::Pump;

// A modeless skinned dialog that notes when it is cancelled; some destroy themselves on cancel.
class NotedDlg : public CBaseDlg {
public:
    NotedDlg(std::vector<int>* order, int number, bool destroyOnCancel)
        : CBaseDlg(IDD_INFOR_DLG, nullptr, TRUE), m_order(order), m_number(number), m_destroy(destroyOnCancel) {}

protected:
    void OnCancel() override {
        m_order->push_back(m_number);
        if (m_destroy) {
            DestroyWindow();
            return;
        }
        CBaseDlg::OnCancel();
    }

private:
    std::vector<int>* m_order;
    int m_number;
    bool m_destroy;
};

TEST(WindowUtils, CloseOpenDialogsClosesTheNewestFirstAndEmptiesTheList) {
    TempHome home;
    TestSkin skin(home);
    res::RegisterProgramResources();
    OpenDialogList().clear();
    std::vector<int> order;
    NotedDlg first(&order, 1, false), second(&order, 2, true), third(&order, 3, false);
    for (NotedDlg* d : {&first, &second, &third})
        ASSERT_TRUE(d->Create(IDD_INFOR_DLG, nullptr));
    ASSERT_EQ(OpenDialogList().size(), 3u);
    CloseOpenDialogs();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(OpenDialogList().empty());
    for (NotedDlg* d : {&first, &second, &third})
        EXPECT_EQ(d->m_hWnd, nullptr);
}

TEST(WindowUtils, RefreshIsPostedToEveryListedWindowStillAlive) {
    OpenDialogList().clear();
    RecorderWnd a, b, gone;
    for (RecorderWnd* w : {&a, &gone, &b}) {
        ASSERT_TRUE(w->CreateTopLevel(RECT{0, 0, 10, 10}, WS_POPUP));
        OpenDialogList().push_back(w->m_hWnd);
    }
    gone.DestroyWindow();
    PostRefreshToOpenDialogs();
    Pump();
    EXPECT_EQ(a.Count(UWM_SKIN_REFRESH), 1);
    EXPECT_EQ(b.Count(UWM_SKIN_REFRESH), 1);
    EXPECT_EQ(OpenDialogList().size(), 3u);  // the list is left as it is
    OpenDialogList().clear();
    a.DestroyWindow();
    b.DestroyWindow();
}

TEST(WindowUtils, MessageBoxDimsTheMainWindowOnlyWhenNothingDimsItYet) {
    TempHome home;
    TestSkin skin(home);
    res::RegisterProgramResources();
    RecorderWnd mainWnd;
    ASSERT_TRUE(mainWnd.CreateTopLevel(RECT{100, 100, 400, 600}));
    MainWindowScope main(&mainWnd);

    // The box answers Escape; meanwhile the overlay is noted.
    CDimWnd* seen = nullptr;
    auto answerWithEscape = [&] {
        QTimer::singleShot(0, [&] {
            seen = CDimWnd::Current();
            HWND box = ::GetActiveWindow();
            testing_support::Key(box, Qt::Key_Escape, "\x1b");
        });
    };
    answerWithEscape();
    ShowMessageBox(L"저장했습니다.", INFOR_BTN_OK, &mainWnd);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(CDimWnd::Current(), nullptr);  // the box's own overlay is gone afterwards

    CDimWnd* existing = CDimWnd::ShowDim();
    ASSERT_NE(existing, nullptr);
    answerWithEscape();
    ShowMessageBox(L"저장했습니다.", INFOR_BTN_OKCANCEL, &mainWnd);
    EXPECT_EQ(seen, existing);
    EXPECT_EQ(CDimWnd::Current(), existing);  // neither a second one nor the first one removed
    existing->DestroyWindow();
}

TEST(WindowUtils, ForceForegroundWindowKeepsOrRestoresTheMaximisedLook) {
    RecorderWnd other, target;
    ASSERT_TRUE(other.CreateTopLevel(RECT{0, 0, 100, 100}));
    ASSERT_TRUE(target.CreateTopLevel(RECT{50, 50, 250, 250}, WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX | WS_MINIMIZEBOX));

    // Minimised from maximised: comes back maximised and in front.
    target.ShowWindow(SW_MAXIMIZE);
    target.ShowWindow(SW_MINIMIZE);
    other.SetActiveWindow();
    ForceForegroundWindow(target.m_hWnd);
    EXPECT_FALSE(target.IsIconic());
    EXPECT_TRUE(target.IsZoomed());
    EXPECT_EQ(::GetForegroundWindow(), target.m_hWnd);

    // Already in front and maximised: stays so.
    ForceForegroundWindow(target.m_hWnd);
    EXPECT_TRUE(target.IsZoomed());

    // A plain window behind another comes to the front at its size.
    target.ShowWindow(SW_RESTORE);
    other.SetActiveWindow();
    ForceForegroundWindow(target.m_hWnd);
    EXPECT_EQ(::GetForegroundWindow(), target.m_hWnd);
    CRect rect;
    target.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(50, 50, 250, 250));
    other.DestroyWindow();
    target.DestroyWindow();
}

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST(WindowUtils, BridgePageOpensTheHostsPageOfTheId) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    OpenBridgePage(34);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString().toStdWString(), L"http://127.0.0.1:23080/?id=34");
}

}  // namespace

#include "WindowUtilsTest.moc"
