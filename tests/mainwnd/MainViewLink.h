// The process-wide messaging handler connected to a loopback peer with a line key, so that a test reads back the
// lines the main view's commands send; and a way to answer the modal boxes and prompts those commands open.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "messaging/KeyedLineReader.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/messaging/MessageRecorder.h"
#include "ui/InforDlg.h"

namespace mainwnd_testing {

class HandlerLink {
public:
    explicit HandlerLink(const std::wstring& userId = L"01012345678") {
        CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
        handler.SetUserId(userId);
        handler.SetAuthText(vorbel_test::kTestAuth);  // the line key is made from it
        handler.SetAssignedServer("127.0.0.1", m_peer.Port());
        if (!handler.Connect() || !m_peer.Accept())
            return;
        const std::string first = "6:" + WideToUtf8(userId) + "\r\n";
        std::string received;
        vorbel_test::PumpUntil([&] {
            received += m_peer.Read(first.size() - received.size(), 10);
            return received.size() >= first.size();
        });
        if (received != first)
            return;
        handler.DispatchLine(L"6:" + userId + L":1F2E3D4C5B");
        m_key = handler.GetLineKey();
        m_open = true;
    }
    ~HandlerLink() {
        CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
        handler.Disconnect();
        handler.ResetState(true);
        handler.SetAuthText("");
    }
    bool IsOpen() const { return m_open; }

    // Every line sent since the last call: a marker line is sent last and the lines before it are returned, with
    // the server clock's values replaced by "T".
    std::vector<std::string> Sent() {
        CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
        const std::string clock = WideToUtf8(handler.GetServerTime());
        handler.SendSessionState();
        std::vector<std::string> lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string line;
            while (m_reader.ReadLine(&m_key, line) == CKeyedLineReader::Result::Line) {
                if (line == "s:p:7")
                    return lines;
                lines.push_back(Timeless(line, clock));
            }
            const std::string raw = m_peer.Read(1, 20);
            m_reader.Append(raw.data(), raw.size());
        }
        lines.push_back("(no marker)");
        return lines;
    }

    // Clock values are hundredths of a second: one within a minute of the given one becomes "T".
    static std::string Timeless(const std::string& line, const std::string& clock) {
        const long long now = std::stoll(clock);
        return vorbel_test::Timeless(line, now - 5999, now);
    }

private:
    vorbel_test::LoopbackPeer m_peer;
    std::vector<int> m_key;
    CKeyedLineReader m_reader;
    bool m_open = false;
};

// A visible top-level window of the type T other than skip, or null.
template <class T>
T* FindShown(const T* skip = nullptr) {
    struct Search {
        const T* skip;
        T* found;
    } search{skip, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            auto* window = dynamic_cast<T*>(CWnd::FromHandlePermanent(hwnd));
            if (window && window != s->skip && ::IsWindowVisible(hwnd)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Watches (while the modal loop of a command runs) for a visible top-level window of the type T and acts on it
// once. The watch ends with the returned timer, which the caller keeps for the command's duration.
template <class T>
[[nodiscard]] std::unique_ptr<QTimer> WhenShown(const std::function<void(T*)>& action) {
    auto timer = std::make_unique<QTimer>();
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, action] {
        T* found = FindShown<T>();
        if (!found)
            return;
        raw->stop();
        action(found);
    });
    raw->start(10);
    return timer;
}

// Answers the next message box with OK, keeping its text in told (emptied now).
[[nodiscard]] inline std::unique_ptr<QTimer> AnswerNextBox(CString& told) {
    told.Empty();
    return WhenShown<CInforDlg>([&told](CInforDlg* box) {
        told = box->m_strText;
        box->SendMessage(WM_COMMAND, IDOK, 0);
    });
}

// The lines without the read notices ("N:...") that a one-to-one room's window sends whenever it comes to the front.
inline std::vector<std::string> WithoutReadNotices(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& line) { return line.rfind("N:", 0) == 0; });
    return lines;
}

}  // namespace mainwnd_testing
