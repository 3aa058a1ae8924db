// A message-only test window that records the messages it receives as readable text ("STATE 1"), and a wait on a
// condition with a deadline while the GUI thread runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "messaging/SessionMessages.h"
#include "platform/windows/Application.h"
#include "platform/windows/WinUser.h"
#include "tests/support/WindowTesting.h"

namespace vorbel_test {

// Handles the GUI thread's messages until done() holds or the time is up; returns done(). Like every wait of a test,
// it gives the event at least testing_support::kLeastWaitMs, however short a time is asked.
// The same for exactly up to boundMs, for a test whose verdict is a bound it names (see
// testing_support::WaitWithinBound).
inline bool PumpWithinBound(const std::function<bool()>& done, int boundMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        platform::PumpMessage(10);
    }
    return true;
}
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = testing_support::kLeastWaitMs) {
    return PumpWithinBound(done, std::max(timeoutMs, testing_support::kLeastWaitMs));
}

class MessageRecorder {
public:
    MessageRecorder() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = L"VorbelTestMessageRecorder";
        RegisterClassExW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~MessageRecorder() { DestroyWindow(m_hwnd); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    HWND Handle() const { return m_hwnd; }
    std::vector<std::string> Take() {
        auto taken = std::move(m_messages);
        m_messages.clear();
        return taken;
    }
    const std::vector<std::string>& Messages() const { return m_messages; }
    bool Has(const std::string& message) const {
        for (const auto& m : m_messages) {
            if (m == message)
                return true;
        }
        return false;
    }
    // Runs when a message arrives, inside the send (as the main frame would react).
    std::function<void(UINT message, WPARAM wParam)> onMessage;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        static const std::map<UINT, const char*> names = {
            {UWM_SESSION_NOTICE_T, "NOTICE_T"}, {UWM_FORCED_LOGOUT, "FORCED_LOGOUT"},
            {UWM_SESSION_CLOSED, "CLOSED"},     {UWM_SESSION_CONNECTED, "CONNECTED"},
            {UWM_SESSION_STATE, "STATE"},       {UWM_LOGIN_KEY_EXCHANGED, "KEY_EXCHANGED"},
            {UWM_LOGIN_ANSWER, "LOGIN_ANSWER"},
        };
        auto name = names.find(message);
        std::string text = name == names.end() ? std::to_string(message) : name->second;
        // The two messages that carry a pointer to an int are recorded with the value it points to.
        if (message == UWM_SESSION_NOTICE_T || message == UWM_FORCED_LOGOUT) {
            text += " " + std::to_string(*reinterpret_cast<int*>(wParam));
        } else {
            text += " " + std::to_string(wParam);
        }
        self->m_messages.push_back(text);
        if (self->onMessage)
            self->onMessage(message, wParam);
        return 0;
    }
    HWND m_hwnd = nullptr;
    std::vector<std::string> m_messages;
};

}  // namespace vorbel_test
