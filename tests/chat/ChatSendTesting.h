// Pieces shared by the tests of sending from a chat window: its input row and bubble list, typing into the input
// box, and the answer to a modal message box with its text kept.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"
#include "platform/windows/Wnd.h"
#include "ui/InforDlg.h"
#include "tests/support/WindowTesting.h"

// The chat window's input row and bubble list, as the tests of sending reach them.
struct ChatSendProbe {
    explicit ChatSendProbe(CChatDlg* window) : chat(window) {}
    CRichEditCtrlEx& Input() { return chat->m_wndInput; }
    CImageTextButton& SendButton() { return chat->m_btnSend; }
    CStickerInputWnd& Sticker() { return chat->m_wndStickerInput; }
    CEmoticonWnd& Picker() { return chat->m_wndEmoticon; }
    CVorbelListCtrl& Bubbles() { return chat->m_wndBubbleList; }
    CCaptureWnd* Capture() { return chat->m_pCaptureWnd; }
    CChatDlg* chat;
};

namespace chat_testing {

// Types the text into the focused window as a person would: Latin letters, digits, blanks and signs as keys,
// Hangul through the input method; or presses Enter (with Shift when asked). What each key posts is handled before
// the next one, as between a person's keystrokes.
inline void TypeText(HWND focus, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F)
            testing_support::Key(focus, ch.toUpper().unicode(), QString(ch));
        else
            testing_support::InputMethod(focus, QString(), QString(ch));
        testing_support::Pump();
    }
}
inline void PressEnter(HWND focus, bool shift = false) {
    testing_support::Key(focus, Qt::Key_Return, QStringLiteral("\r"), shift ? Qt::ShiftModifier : Qt::NoModifier);
    testing_support::Pump();
}

// The lower line (the grey line under a bubble) of the newest bubble; empty when there is none.
inline std::wstring NewestLowerLine(const CVorbelListCtrl& list) {
    const CBubbleItem* item = list.GetCount() > 0 ? list.GetItem(list.GetCount() - 1) : nullptr;
    return item ? item->sideText : std::wstring();
}

// Watches for the next modal message box (the desktop's or the skinned one) while the code under test runs it,
// keeps its text and closes it. The watch gives up after a minute or when it goes; its state outlives it, so a
// late poll never touches a gone object.
class ModalBoxWatch {
public:
    ModalBoxWatch() : m_state(std::make_shared<State>()) { Poll(m_state, 0); }
    ~ModalBoxWatch() { m_state->ended = true; }
    ModalBoxWatch(const ModalBoxWatch&) = delete;
    ModalBoxWatch& operator=(const ModalBoxWatch&) = delete;
    bool Seen() const { return m_state->seen; }
    QString Text() const { return m_state->text; }

private:
    struct State {
        bool seen = false;
        bool ended = false;
        QString text;
    };
    static void Poll(std::shared_ptr<State> state, int tries) {
        QTimer::singleShot(10, [state, tries] {
            if (state->ended)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                state->seen = true;
                state->text = box->text();
                box->done(QMessageBox::Ok);
            } else if (auto* skinned = dynamic_cast<CInforDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
                state->seen = true;
                state->text = QString::fromStdWString(skinned->m_strText.str());
                testing_support::Key(skinned->m_hWnd, Qt::Key_Escape, QStringLiteral("\x1b"));
            } else if (!state->seen && tries < 6000) {
                Poll(state, tries + 1);
            }
        });
    }
    std::shared_ptr<State> m_state;
};

}  // namespace chat_testing
