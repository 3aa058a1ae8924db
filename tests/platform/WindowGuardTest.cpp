// A window destroyed while a nested loop runs (a pop-up menu, a message box, a toolkit dialog over it, a modal loop):
// the guard taken before the loop tells its caller that the window went, and the object that frees itself with its
// window stays readable until the caller has returned to the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/shell/FileDialog.h"
#include "platform/windows/Menu.h"
#include "platform/windows/WindowGuard.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::Pump;
using testing_support::WaitFor;

int g_freed = 0;

// Frees itself when its window goes, as chat windows and frames do.
class SelfFreeingWnd : public CWnd {
public:
    ~SelfFreeingWnd() override { ++g_freed; }
    BOOL CreateTopLevel() {
        return CreateEx(0, AfxRegisterWndClass(0), L"self-freeing", WS_POPUP | WS_VISIBLE, 30, 30, 240, 160, nullptr,
                        nullptr);
    }
    int m_touched = 0;

protected:
    void PostNcDestroy() override { delete this; }
};

// Some other window that runs the nested loop of its own.
class PlainWnd : public CWnd {
public:
    BOOL CreateTopLevel() {
        return CreateEx(0, AfxRegisterWndClass(0), L"plain", WS_POPUP | WS_VISIBLE, 300, 30, 100, 100, nullptr,
                        nullptr);
    }
};

// Runs the script once the nested loop runs, with a safety net that ends whatever loop is still open.
class LoopScript {
public:
    LoopScript(std::function<bool()> running, std::function<void()> script) {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, running, script] {
            if (!running())
                return;
            m_poll.stop();
            script();
        });
        m_poll.start();
        m_safety.setSingleShot(true);
        QObject::connect(&m_safety, &QTimer::timeout, [] {
            ::EndMenu();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            if (QDialog* dialog = testing_support::ShownDialog())
                dialog->reject();
        });
        m_safety.start(15000);
    }

private:
    QTimer m_poll;
    QTimer m_safety;
};

struct Loop {
    const char* name;
    // Runs the loop on the window, then reads what the caller reads after it.
    std::function<void(SelfFreeingWnd*, PlainWnd&)> run;
};

TEST(WindowGuard, AWindowDestroyedInANestedLoopIsFreedOnlyAfterTheLoopAndItsCallerHaveEnded) {
    const Loop loops[] = {
        {"pop-up menu",
         [](SelfFreeingWnd* wnd, PlainWnd&) {
             HMENU menu = ::CreatePopupMenu();
             ::AppendMenuW(menu, MF_STRING, 1, L"Item");
             const HWND hwnd = wnd->m_hWnd;
             LoopScript script([] { return ::FindWindowW(L"#32768", nullptr) != nullptr; },
                               [hwnd] {
                                   ::DestroyWindow(hwnd);
                                   ::EndMenu();
                               });
             ::TrackPopupMenu(menu, TPM_RETURNCMD, 40, 40, 0, wnd->m_hWnd, nullptr);
             ::DestroyMenu(menu);
         }},
        {"message box over the window",
         [](SelfFreeingWnd* wnd, PlainWnd&) {
             const HWND hwnd = wnd->m_hWnd;
             LoopScript script([] { return QApplication::activeModalWidget() != nullptr; },
                               [hwnd] { ::DestroyWindow(hwnd); });
             EXPECT_NE(::MessageBoxW(wnd->m_hWnd, L"Send?", L"question", MB_YESNO), IDYES);
         }},
        {"file dialog over the window",
         [](SelfFreeingWnd* wnd, PlainWnd&) {
             const HWND hwnd = wnd->m_hWnd;
             LoopScript script([] { return testing_support::ShownDialog() != nullptr; },
                               [hwnd] { ::DestroyWindow(hwnd); });
             CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, wnd, 0, FALSE);
             EXPECT_EQ(dialog.DoModal(), IDCANCEL);
             EXPECT_EQ(testing_support::ShownDialog(), nullptr) << "the dialog outlived its owner";
         }},
        {"warning box of a file dialog over the window",
         [](SelfFreeingWnd* wnd, PlainWnd&) {
             const HWND hwnd = wnd->m_hWnd;
             const auto box = [] { return testing_support::ShownDialog<QMessageBox>(); };
             // A name that does not exist, confirmed: the dialog's warning comes up over it.
             LoopScript name([] { return testing_support::ShownDialog<QFileDialog>() != nullptr; },
                             [] {
                                 QFileDialog* files = testing_support::ShownDialog<QFileDialog>();
                                 if (auto* field = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                                     field->setText(QStringLiteral("no such file here"));
                                 QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
                             });
             LoopScript script([box] { return box() != nullptr; },
                               [hwnd, box] {
                                   ::DestroyWindow(hwnd);
                                   EXPECT_EQ(box(), nullptr) << "the box stayed up without its window";
                               });
             CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, wnd, 0, FALSE);
             EXPECT_EQ(dialog.DoModal(), IDCANCEL);
             EXPECT_EQ(box(), nullptr) << "the box outlived the window";
             EXPECT_EQ(testing_support::ShownDialog(), nullptr) << "the dialog outlived its owner";
         }},
        {"modal loop of another window",
         [](SelfFreeingWnd* wnd, PlainWnd& other) {
             const HWND hwnd = wnd->m_hWnd;
             LoopScript script([] { return platform::NestedLoopDepth() > 0; },
                               [hwnd, &other] {
                                   ::DestroyWindow(hwnd);
                                   other.EndModalLoop(IDOK);
                               });
             EXPECT_EQ(other.RunModalLoop(0), IDOK);
         }},
    };
    for (const Loop& loop : loops) {
        g_freed = 0;
        PlainWnd other;
        ASSERT_TRUE(other.CreateTopLevel());
        auto* wnd = new SelfFreeingWnd;
        ASSERT_TRUE(wnd->CreateTopLevel());
        const HWND hwnd = wnd->m_hWnd;
        CWindowGuard guard(wnd);
        EXPECT_TRUE(guard.Alive()) << loop.name;
        loop.run(wnd, other);
        EXPECT_FALSE(guard.Alive()) << loop.name;
        EXPECT_FALSE(::IsWindow(hwnd)) << loop.name;
        EXPECT_EQ(g_freed, 0) << loop.name << ": freed under its caller";
        wnd->m_touched = 1;  // what a caller that forgot to ask would do
        EXPECT_EQ(wnd->GetSafeHwnd(), nullptr) << loop.name;
        EXPECT_TRUE(WaitFor([] { return g_freed == 1; })) << loop.name << ": never freed";
        other.DestroyWindow();
    }
}

TEST(WindowGuard, OutsideANestedLoopAWindowIsFreedAtOnceAndAGuardSeesOnlyItsOwnWindow) {
    g_freed = 0;
    auto* wnd = new SelfFreeingWnd;
    ASSERT_TRUE(wnd->CreateTopLevel());
    CWindowGuard guard(wnd);
    CWindowGuard none(nullptr);
    EXPECT_FALSE(none.Alive());
    wnd->DestroyWindow();
    EXPECT_EQ(g_freed, 1);
    EXPECT_FALSE(guard);

    // An object that goes before its window is forgotten, also when its clean-up was waiting.
    PlainWnd other;
    ASSERT_TRUE(other.CreateTopLevel());
    PlainWnd* owned = new PlainWnd;
    ASSERT_TRUE(owned->CreateTopLevel());
    const HWND ownedHandle = owned->m_hWnd;
    LoopScript script([] { return platform::NestedLoopDepth() > 0; },
                      [&] {
                          ::DestroyWindow(ownedHandle);
                          delete owned;
                          other.EndModalLoop(IDOK);
                      });
    other.RunModalLoop(0);
    Pump(20);
    other.DestroyWindow();
}

}  // namespace
