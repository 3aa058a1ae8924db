// A room window receiving text messages: ten messages when it holds 990 against its first ten and against ten when
// it holds 100 (receiving should not grow with the history), and showing a window that holds 1,000 messages against
// showing an empty one, each printed as a ratio measured in the same run; and the heap 10,000 short messages keep in
// one window, per message, with what the process holds from the system before and after the window closes. Beside
// them a file transfer's progress event at a window of 10,000 messages against one of 100, as a ratio too.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/SkinnedBenchMain.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/MessageRecords.h"
#include "messaging/ServerListStore.h"
#include "platform/windows/Application.h"
#include "res/Resource.h"
#include "tests/chat/ChatTransferTesting.h"

namespace {

const wchar_t kRoom[] = L"+821023456789";

const std::wstring kMessage =
    L"안녕하세요! 오늘 회의는 3시에 시작합니다. 자료는 www.example.com/docs 에 올려 두었어요 :)";

void Pump() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (std::chrono::steady_clock::now() < until)
        platform::PumpMessage(1);
}

// A one-to-one room's window, shown as the main view shows it, with messages received from the peer.
class Room {
public:
    explicit Room(bool show) {
        GetRoomRegistry().OpenRoom(kRoom, L"이서연");
        m_chat = new CChatDlg(GetRoomRegistry().FindRoom(kRoom), nullptr, kRoom);  // deletes itself
        m_chat->Create(IDD_CHAT_DLG, nullptr);
        m_hwnd = m_chat->m_hWnd;
        m_chat->SetWindowPos(nullptr, 0, 0, 360, 600, SWP_NOZORDER | SWP_NOACTIVATE);
        if (show)
            m_chat->ShowWindow(SW_SHOWNOACTIVATE);
        m_header.roomId = kRoom;
        m_header.senderId = kRoom;
        m_header.senderName = L"이서연";
        m_header.contentType = 'T';
        Pump();
    }
    ~Room() {
        if (::IsWindow(m_hwnd))
            ::DestroyWindow(m_hwnd);
        GetRoomRegistry().RemoveRoom(kRoom);
        Pump();
    }
    // Messages of the typical text, or with letters, distinct ones of words of those letters made at random.
    void Receive(int count, const std::wstring& letters = std::wstring()) {
        for (int i = 0; i < count; ++i) {
            m_header.stamp = std::to_wstring(++m_sent);
            std::wstring body = kMessage;
            if (!letters.empty()) {
                body.clear();
                while (body.size() < 60) {
                    for (unsigned n = 3 + Next() % 6; n > 0; --n)
                        body += letters[Next() % letters.size()];
                    body += L' ';
                }
            }
            tagTextMessage text{&m_header, body + std::to_wstring(m_sent)};
            ::SendMessageW(m_hwnd, UWM_ROOM_TEXT_RECEIVED, reinterpret_cast<WPARAM>(&text),
                           reinterpret_cast<LPARAM>(&m_header));
        }
    }
    HWND Handle() const { return m_hwnd; }
    CChatDlg* Chat() const { return m_chat; }

private:
    unsigned Next() { return (m_seed = m_seed * 1103515245u + 12345u) >> 16; }

    CChatDlg* m_chat = nullptr;
    HWND m_hwnd = nullptr;
    tagMessageHeader m_header;
    int m_sent = 0;
    unsigned m_seed = 12345;
};

// The letters of the messages of words never seen before: none (the typical message), Latin, or the letters of four
// right-to-left scripts.
const std::wstring kNewWordLetters[] = {
    L"",
    L"abcdefghijklmnopqrstuvwxyz",
    L"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0631\u0633\u0634\u0639\u0641\u0642\u0643\u0644\u0645\u0646"
    L"\u0647\u0648\u064A\u067E\u0686\u06A9\u06AF\u06CC\u0679\u0688\u0691\u06BA\u06C1\u06D2\u05D0\u05D1\u05D2"
    L"\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9\u05DB\u05DC\u05DE\u05E0\u05E1\u05E2\u05E4\u05E6\u05E7\u05E8"
    L"\u05E9\u05EA",
};

// Ten messages arriving at a window that already holds `range(0)` of them.
void ReceiveTen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Room room(true);
            room.Receive(static_cast<int>(state.range(0)));
            Pump();
            state.ResumeTiming();
            room.Receive(10);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// Showing a hidden window that holds `range(0)` messages, up to its first paint.
void ShowWindow(benchmark::State& state) {
    Room room(false);
    room.Receive(static_cast<int>(state.range(0)));
    Pump();
    for (auto _ : state) {
        ::ShowWindow(room.Handle(), SW_SHOWNOACTIVATE);
        ::UpdateWindow(room.Handle());
        state.PauseTiming();
        ::ShowWindow(room.Handle(), SW_HIDE);
        Pump();
        state.ResumeTiming();
    }
}

// A transfer's progress events at a window that holds `range(0)` messages, the transfer's bubble the newest. The
// sessions are stand-ins that move nothing; the window gets their events as the dispatcher hands them over.
void ProgressEvent(benchmark::State& state) {
    Room room(true);
    room.Receive(static_cast<int>(state.range(0)));
    Pump();
    ServerListStore::GetInstance().ParseReply({L"A", L"!", L"D", L"9", L"KR,MSG_F,127.0.0.1,23021"});
    QTemporaryDir folder;
    const std::wstring path = (folder.path() + "/report.pdf").toStdWString();
    std::ofstream(QString::fromStdWString(path).toStdString(), std::ios::binary) << std::string(100000, 'x');
    ChatTransferProbe probe(room.Chat());
    room.Chat()->SendFiles(path);
    probe.AnswerServer(1);
    const std::vector<FakeFileSession*> running = probe.Running();
    if (running.empty()) {
        state.SkipWithError("the upload did not start");
        return;
    }
    const int serial = probe.Serial();
    int done = 0;
    for (auto _ : state) {
        done = done % 99 + 1;
        probe.Progress(running.front(), done, 100);
    }
    if (probe.Progress(serial) <= 0)
        state.SkipWithError("the bubble showed no progress");
}

// The heap in use (small blocks and mapped ones) and the process's resident size, in bytes.
long long HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}
long long ResidentBytes() {
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

double g_bytesPerMessage = -1;
double g_residentBeforeMiB = -1, g_residentOpenMiB = -1, g_residentClosedMiB = -1;

// 10,000 short messages received by one shown window: the heap they keep per message, and the resident size with
// the window open and after it closed (what the program handed back to the system by itself). The typical message,
// or distinct messages of words never seen before, in Latin or in right-to-left scripts.
void MemoryOfShortMessages(benchmark::State& state) {
    const std::wstring& letters = kNewWordLetters[state.range(0)];
    constexpr int kMessages = 10000;
    double perMessage = 0, residentBefore = 0, residentOpen = 0, residentClosed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Pump();
        residentBefore = ResidentBytes() / 1048576.0;
        {
            Room room(true);
            room.Receive(100, letters);
            Pump();
            const long long before = HeapInUse();
            state.ResumeTiming();
            room.Receive(kMessages, letters);
            Pump();
            state.PauseTiming();
            perMessage = static_cast<double>(HeapInUse() - before) / kMessages;
            residentOpen = ResidentBytes() / 1048576.0;
        }
        Pump();
        residentClosed = ResidentBytes() / 1048576.0;
        state.ResumeTiming();
    }
    state.counters["bytes_per_message"] = perMessage;
    state.counters["rss_before_MiB"] = residentBefore;
    state.counters["rss_open_MiB"] = residentOpen;
    state.counters["rss_closed_MiB"] = residentClosed;
    if (state.range(0) == 0) {
        g_bytesPerMessage = perMessage;
        g_residentBeforeMiB = residentBefore;
        g_residentOpenMiB = residentOpen;
        g_residentClosedMiB = residentClosed;
    }
}

BENCHMARK(ReceiveTen)->Arg(0)->Arg(100)->Arg(990)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowWindow)->Arg(0)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryOfShortMessages)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgressEvent)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const std::string& large, const std::string& small) {
            return m_times.count(large) && m_times.count(small) && m_times[small] > 0 ? m_times[large] / m_times[small]
                                                                                      : -1.0;
        };
        GetOutputStream() << "\nRatios (aim: flat, 1.3 or less)\n"
                          << "  Ten messages received at 1,000 against the first ten: ratio "
                          << ratio("ReceiveTen/990/iterations:10", "ReceiveTen/0/iterations:10") << "\n"
                          << "  (the first ten include the window's one-time work; at 1,000 against at 100: ratio "
                          << ratio("ReceiveTen/990/iterations:10", "ReceiveTen/100/iterations:10") << ")\n"
                          << "  Showing a window of 1,000 messages against an empty one: ratio "
                          << ratio("ShowWindow/1000/iterations:20", "ShowWindow/0/iterations:20") << "\n"
                          << "  A transfer's progress event at 10,000 messages against at 100: ratio "
                          << ratio("ProgressEvent/10000", "ProgressEvent/100") << "\n"
                          << "10,000 short messages in one window keep " << g_bytesPerMessage
                          << " bytes per message (aim: 1,024 or less); resident " << g_residentBeforeMiB
                          << " MiB before the window opened, " << g_residentOpenMiB << " MiB with it open, "
                          << g_residentClosedMiB << " MiB after it closed\n";
    }
};

void ReleaseCaches() {
    CVorbelListCtrl::ReleaseSharedCaches();
}

}  // namespace

int main(int argc, char** argv) {
    res::RegisterProgramResources();
    UseBuildSkinFolder(argv[0]);
    CMyInfo::GetInstance()->OpenUser(L"+821012345678");
    RatioReporter reporter;
    return RunSkinnedBenchmarks(argc, argv, reporter, &ReleaseCaches);
}
