// The settings dialog as the main view runs it: a main view with the program's dialogs plugged in, the user's
// preferences loaded for the account and put back afterwards, and helpers that act inside the dialog's modal run
// and answer the toolkit's dialogs it opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/VorbelDialogs.h"
#include "core/TextConversions.h"
#include "messaging/BuddyMngr.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "settings/ConfigDlg.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainWndTesting.h"

namespace settings_testing {

using namespace mainwnd_testing;

// Calls answer with the first toolkit dialog of type T that comes up, once. A dialog that does not come up
// within two minutes fails the test; any dialog still open then is rejected, so nothing waits for a person.
template <typename T>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(T*)> answer) : m_answer(std::move(answer)) {
        m_deadline.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    ~ModalAnswer() {
        if (!m_answered)
            ADD_FAILURE() << "the dialog never came up";
    }
    bool Answered() const { return m_answered; }

private:
    void Look() {
        if (m_answered)
            return;
        if (m_deadline.hasExpired(120000)) {
            m_timer.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* any = qobject_cast<QDialog*>(w); any && any->isVisible())
                    any->reject();
            return;
        }
        if (auto* dialog = testing_support::ShownDialog<T>()) {
            m_answered = true;
            m_timer.stop();
            m_answer(dialog);
        }
    }
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    QElapsedTimer m_deadline;
    bool m_answered = false;
};

// The settings dialog while it is open, or null.
inline CConfigDlg* OpenSettingsDialog() {
    for (HWND hwnd : OpenDialogList())
        if (auto* dialog = dynamic_cast<CConfigDlg*>(CWnd::FromHandlePermanent(hwnd)); dialog && ::IsWindow(hwnd))
            return dialog;
    return nullptr;
}

// Opens the settings of the view as the tray command does and runs act inside the dialog's modal run once it
// shows. A dialog that act leaves open is cancelled; one that never shows fails the test. True when it showed.
inline bool RunSettingsOf(CVorbelMainView& view, const std::function<void(CConfigDlg&)>& act) {
    bool shown = false;
    QElapsedTimer deadline;
    deadline.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        CConfigDlg* dialog = OpenSettingsDialog();
        if (!shown && dialog && dialog->IsWindowVisible()) {
            shown = true;
            timer.stop();
            testing_support::Pump(20);
            act(*dialog);
            if (CConfigDlg* still = OpenSettingsDialog())
                still->PostMessage(WM_COMMAND, IDCANCEL, 0);
        } else if (deadline.hasExpired(120000)) {
            timer.stop();
            if (dialog)
                dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
        }
    });
    timer.start();
    view.OpenSettings();
    EXPECT_TRUE(shown) << "the settings dialog never showed";
    return shown;
}

struct SettingsFixture : ViewFixture {
    SettingsFixture() : m_savedSettings(*CUserSetting::GetInstance()) {
        m_savedSound = theApp.m_strSoundFolder;
        theApp.m_strSoundFolder = TempHome::Folder(home.Root() / "Sound").c_str();
        GetUserConfig().Clear();
        CUserSetting* settings = CUserSetting::GetInstance();
        settings->m_loginId = L"+821012345678";
        settings->Load(host.m_hWnd);
        view.m_pDialogs = std::make_unique<CVorbelDialogs>();
        CConfigBasicDlg::s_playSound = [this](const CString& path) { played.push_back(path.str()); };
        CConfigBasicDlg::s_showNotice = [this](const CString& text, CWnd*) { notices.push_back(text.str()); };
    }
    ~SettingsFixture() {
        CConfigBasicDlg::s_playSound = nullptr;
        CConfigBasicDlg::s_showNotice = nullptr;
        CConfigBasicDlg::s_programPath = m_savedProgramPath;
        view.m_pDialogs.reset();
        *CUserSetting::GetInstance() = m_savedSettings;
        GetUserConfig().Clear();
        theApp.m_strSoundFolder = m_savedSound;
    }

    bool RunSettings(const std::function<void(CConfigDlg&)>& act) { return RunSettingsOf(view, act); }

    std::vector<std::wstring> played;
    std::vector<std::wstring> notices;

private:
    CUserSetting m_savedSettings;
    CString m_savedSound;
    std::function<CString()> m_savedProgramPath = CConfigBasicDlg::s_programPath;
};

// The centre of a child control in its own client coordinates.
inline POINT Centre(CWnd* control) {
    CRect rect;
    control->GetClientRect(&rect);
    return POINT{rect.Width() / 2, rect.Height() / 2};
}

inline void Click(CWnd* control) {
    ASSERT_NE(control, nullptr);
    ClickClient(control->m_hWnd, Centre(control));
}

// The keys of a friend list's rows, in order.
inline std::string Keys(const CGroupListCtrl& list) {
    std::string text;
    for (const GroupListEntry* item : list.GetGroupItems(0))
        text += (text.empty() ? "" : " ") + WideToUtf8(item->strKey.str());
    return text;
}

inline int FlagsOf(const wchar_t* key) {
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key);
    return buddy ? buddy->flags : -1;
}

// Ticks a friend's row by clicking its tick box, as a person does.
inline void Tick(CBuddyInviteListCtrl& list, const wchar_t* key) {
    // Rows know their cells once painted.
    Grab(list.GetParent()->m_hWnd);
    for (const GroupListEntry* item : list.GetGroupItems(0)) {
        if (item->strKey != key)
            continue;
        ClickClient(list.m_hWnd, POINT{item->rect.right - 11, item->rect.top + 20 - list.m_nScrollPos});
        return;
    }
    ADD_FAILURE() << "no row for " << WideToUtf8(key);
}

}  // namespace settings_testing
