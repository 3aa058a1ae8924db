// The main view with a large account: a whole login against vorbel-devserver (5,000 friends, 500 rooms) from the
// login request to the filled main view, beside the messaging engine alone loading the same account, measured in
// the same run; and rebuilding the friend list for 5,000 friends beside 100, per friend, to show that it grows
// linearly. Needs vorbel-devserver beside the benchmark's build (bin/); the service runs on free ports in a
// temporary data folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/Config.h"
#include "core/Digests.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "mainwnd/BuddyListBuilder.h"
#include "mainwnd/BuddyListCtrl.h"
#include "mainwnd/GroupDatabase.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/IServerListListener.h"
#include "messaging/SessionMessages.h"
#include "messaging/SocketCDataHandler.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/Afx.h"
#include "platform/windows/Application.h"
#include "res/Resource.h"
#include "ui/ResManager.h"

namespace {

// Times a full account login and a friend list rebuild. The service is started and seeded once, on
// first use; each login then runs as a chain in which a window message or callback reports one
// step and its handler sends the next request, all while PumpUntil pumps on the calling thread.
// The engine singletons are shared by the iterations, so a login points them at its own window and
// its destructor detaches them again. The rebuild uses its own store and database and needs no
// service. The reporter keeps the time of each run by name and prints the ratios at the end.
const wchar_t kUser[] = L"+821077770000";
const char kPassword[] = "bench1234";
constexpr int kFriends = 5000;
constexpr int kRooms = 500;

// The condition is tested before each pump, so one that already holds returns at once. A timeout
// returns just like success; callers must look at their own state afterwards.
void PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        platform::PumpMessage(5);
}

// vorbel-devserver on free ports in a temporary folder, seeded with the benchmark's account.
class Service {
public:
    Service() {
        const QString program = QCoreApplication::applicationDirPath() + "/../bin/vorbel-devserver";
        m_process.start(program, {"--data", m_folder.path(), "--free-ports"});
        m_process.waitForStarted(10000);
        const std::string ports = m_folder.path().toStdString() + "/ports";
        // The service's ports file shows that it is up: the wait ends when a control port can be
        // read from it, or after 15 seconds.
        PumpUntil([&] { return std::ifstream(ports).good() && Port("control") != 0; }, 15000);
        // Stays 0 when no port was found, which is what Ready() reports.
        m_messaging = Port("messaging");
        // Sends "SEED +821077770000 bench1234 5000 500": user, password, friends, rooms.
        Control("SEED " + WideToUtf8(kUser) + " " + kPassword + " " + std::to_string(kFriends) + " " +
                std::to_string(kRooms));
    }
    ~Service() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    unsigned short MessagingPort() const { return m_messaging; }
    bool Ready() const { return m_messaging != 0; }

private:
    // Reads the file afresh on each call and gives 0 for a missing file as for a missing name. For
    // "control" a line "control=40123" matches the prefix of 8 characters, and the rest, "40123",
    // is converted.
    unsigned short Port(const std::string& name) {
        std::ifstream in(m_folder.path().toStdString() + "/ports");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(name + "=", 0) == 0)
                return static_cast<unsigned short>(std::stoul(line.substr(name.size() + 1)));
        }
        return 0;
    }
    void Control(const std::string& command) {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", Port("control"));
        if (!socket.waitForConnected(5000))
            return;
        socket.write((command + "\n").c_str());
        socket.waitForBytesWritten(5000);
        // Seeding a large account takes time, so the wait for the first bytes of the reply is
        // long. The reply's text is not read.
        socket.waitForReadyRead(60000);
    }

    // Declared before the process so that it is destroyed after it: the folder is removed once the
    // service that writes there is gone.
    QTemporaryDir m_folder;
    QProcess m_process;
    unsigned short m_messaging = 0;
};

// Built at the first call, which needs the QApplication and the GUI thread to be ready. LoginBench
// makes that call before its loop, so starting and seeding stay out of the timings.
Service& TheService() {
    static Service service;
    return service;
}

// The road the main frame drives: key exchange, server list, own profile, login, contact list, friend list (then
// the main view, when there is one), room list.
class Login : public IServerListListener {
public:
    // Everything the engine needs is set here, before Run() connects: the server, the windows to
    // notify and the account. The frame is never shown; it exists to receive the engine's
    // messages.
    explicit Login(CVorbelMainView* view) : m_view(view) {
        m_frame.CreateEx(0, AfxRegisterWndClass(0), L"frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        m_frame.owner = this;
        CSocketMDataHandler& h = CSocketMDataHandler::GetInstance();
        h.SetAssignedServer("127.0.0.1", std::to_string(TheService().MessagingPort()));
        h.GetNotifier().frameWnd = m_frame.m_hWnd;
        h.SetReportWindows(m_frame.m_hWnd, m_frame.m_hWnd);
        h.SetUserId(kUser);
        h.SetDisplayName(L"Bench");
        h.SetAuthText(Md5Hex(kPassword));
        h.SetClientVersion(L"101245");
        CBuddyMngr::GetInstance().SetNotifyWindow(m_frame.m_hWnd);
        CBuddyMngr::GetInstance().SetSessionCredentials(m_frame.m_hWnd, kUser, Md5Hex(kPassword));
        GetRoomRegistry().SetNotifyWindow(m_frame.m_hWnd);
    }
    // The connection is closed and the loaders are stopped while the frame still exists, since
    // they report to its handle. The handle is cleared from the notifier before the window goes.
    ~Login() {
        CSocketMDataHandler& h = CSocketMDataHandler::GetInstance();
        h.Disconnect();
        CBuddyMngr::GetInstance().StopLoading(10000);
        GetRoomRegistry().StopLoading(10000);
        GetRoomRegistry().CloseAllChatWindows();
        CBuddyMngr::GetInstance().SaveBuddyCache();
        h.GetNotifier().frameWnd = nullptr;
        m_frame.DestroyWindow();
    }
    // True when the room list is in (and the main view filled).
    bool Run() {
        if (!CSocketMDataHandler::GetInstance().Connect())
            return false;
        // The whole chain of OnFrame and OnServerInfo runs inside this pump. After 60 seconds
        // without an end, done is still false and the login counts as failed.
        PumpUntil([&] { return done || failed; }, 60000);
        return done && !failed;
    }
    // Continues the chain between the key exchange and the login answer; the server record itself
    // is not used.
    void OnServerInfo(const ServerRecord*, const std::wstring&, int) override {
        CSocketMDataHandler::GetInstance().RequestMyInfo();
    }

    // Set by the handlers and never cleared, so a Login object serves one Run().
    bool done = false;
    bool failed = false;

private:
    struct Frame : CWnd {
        Login* owner = nullptr;
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
            // The owner sees messages from WM_USER up first, and the base class still gets every
            // message.
            if (owner && message >= WM_USER)
                owner->OnFrame(message, w);
            return CWnd::WindowProc(message, w, l);
        }
    };

    // The meaning of w depends on the message: 1 is success for the key exchange, the login answer
    // and the friend list, but failure for the session state; the contact and room lists carry a
    // pointer.
    void OnFrame(UINT message, WPARAM w) {
        CSocketMDataHandler& h = CSocketMDataHandler::GetInstance();
        switch (message) {
            case UWM_LOGIN_KEY_EXCHANGED:
                // The engine gets this object as the listener, and its answer comes through
                // OnServerInfo rather than as a message.
                if (w == 1)
                    h.RequestServerInfo(this, L"", L"KR", 0);
                else
                    failed = true;
                break;
            case UWM_LOGIN_ANSWER:
                if (w == 1) {
                    h.SendSessionState();
                    CBuddyMngr::GetInstance().GetContactConnection().Connect();
                } else {
                    failed = true;
                }
                break;
            case UWM_CONTACTS_LOADED:
                // A null pointer means that the contacts could not be loaded.
                if (!w) {
                    failed = true;
                    break;
                }
                CBuddyMngr::GetInstance().MergeLoadedBuddies(reinterpret_cast<BuddyMap*>(w));
                h.RequestFriendInfo();
                break;
            case UWM_BUDDY_LIST_LOADED:
                if (w != 1) {
                    failed = true;
                    break;
                }
                // The only step that differs between the two login benchmarks. The view is opened
                // before the rooms are requested, so it is already there when they arrive.
                if (m_view)
                    m_view->OpenUserData();
                h.RequestRoomInfo();
                break;
            case UWM_ROOM_LIST_LOADED:
                GetRoomRegistry().LoadRoomList(reinterpret_cast<std::vector<tagRoomListEntry>*>(w));
                // Set after the rooms are loaded, so the counts LoginBench reads after Run()
                // include them.
                done = true;
                break;
            case UWM_SESSION_STATE:
                // Once set, a failure stays, whatever state is reported later.
                failed = failed || w == 1;
                break;
            default:
                break;
        }
    }

    // Not owned; null when the engine runs alone.
    CVorbelMainView* m_view;
    Frame m_frame;
};

// A host window with the main view, bound to the benchmark's account.
struct ViewHost {
    ViewHost() {
        // The account is opened before the view is created.
        CMyInfo::GetInstance()->OpenUser(kUser);
        host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 640, nullptr, nullptr);
        view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 640), &host, 1);
    }
    ~ViewHost() {
        // The child window is destroyed before its host, while both objects are still whole.
        view.DestroyWindow();
        host.DestroyWindow();
    }
    CWnd host;
    CVorbelMainView view;
};

void LoginBench(benchmark::State& state, bool withView) {
    if (!TheService().Ready()) {
        state.SkipWithError("vorbel-devserver did not start");
        return;
    }
    // One host serves all iterations, so creating the window and the view is not timed.
    std::unique_ptr<ViewHost> host = withView ? std::make_unique<ViewHost>() : nullptr;
    if (!withView)
        GetRoomRegistry().SetChatList(nullptr);
    int buddies = 0, items = 0, rooms = 0;
    for (auto _ : state) {
        Login login(host ? &host->view : nullptr);
        if (!login.Run()) {
            state.SkipWithError("the login did not finish");
            return;
        }
        // Overwritten on each pass: the counters show the last login. Without a view the item
        // count is 0.
        buddies = static_cast<int>(CBuddyMngr::GetInstance().GetBuddies().size());
        items = host ? host->view.m_wndBuddyList.GetItemCount() + host->view.m_wndChatList.GetItemCount() : 0;
        rooms = static_cast<int>(GetRoomRegistry().GetRooms().size());
        // Emptying the view for the next login is kept out of the time.
        state.PauseTiming();
        if (host)
            host->view.ResetAtLogout(FALSE);
        state.ResumeTiming();
    }
    state.counters["buddies"] = buddies;
    state.counters["rooms"] = rooms;
    state.counters["list_items"] = items;
}

void Login_EngineOnly(benchmark::State& state) {
    LoginBench(state, false);
}

void Login_ToFilledMainView(benchmark::State& state) {
    LoginBench(state, true);
}

// Rebuilding the friend list: N friends (Korean, Latin and digit names), a third of them in one of three groups.
void ReloadBuddyList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CBuddyMngr store;
    auto* map = new BuddyMap;
    const wchar_t* family[] = {L"김", L"이", L"박", L"최", L"정"};
    for (int i = 0; i < n; ++i) {
        tagBuddyInfo b;
        // The number keeps seven digits and differs for each i, so no friend is lost to a
        // duplicate key.
        b.key = L"+8219" + std::to_wstring(1000000 + i);
        switch (i % 3) {
            case 0:
                b.name = std::wstring(family[i % 5]) + L"민준 " + std::to_wstring(i);
                b.searchKey = L"ㄱ";
                break;
            case 1:
                b.name = L"Alex " + std::to_wstring(i);
                b.searchKey = L"A";
                break;
            default:
                b.name = std::to_wstring(i) + L"번";
                // Filed under the first digit: i = 1001 gives the name "1001번" and the key "1".
                b.searchKey = std::wstring(1, b.name[0]);
                break;
        }
        // Friends 7, 57, 107 and so on are favorites: 2 of 100, or 100 of 5,000, the same share at
        // both sizes.
        b.flags = BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND | (i % 50 == 7 ? BUDDY_FLAG_FAVORITE : 0);
        map->emplace(b.key, b);
    }
    store.MergeLoadedBuddies(map);

    QTemporaryDir folder;
    CGroupDatabase db;
    db.Open((folder.path() + "/groupuser.db").toStdString(), L"bench");
    for (const wchar_t* group : {L"가족", L"회사", L"동창"})
        db.CreateGroup(group);
    // Every third friend joins a group. k is already incremented when the group is chosen, so
    // positions 0, 3, 6 give k = 1, 4, 7 and alternate between 가족 and 회사; 동창 stays empty. With 100
    // friends that makes 34 members, 17 in each.
    int k = 0;
    for (const auto& [key, buddy] : store.GetBuddies())
        if (k++ % 3 == 0)
            db.CopyMember(k % 2 ? L"가족" : L"회사", key);

    CWnd parent;
    parent.CreateEx(0, AfxRegisterWndClass(0), L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 320, 640, nullptr, nullptr);
    CBuddyListCtrl list;
    list.CreateList(CRect(0, 0, 320, 600), &parent, 1, true, 1, 0, WS_VISIBLE);
    CConfig states;
    CUserSetting settings;
    settings.m_showFavorite = 1;
    settings.m_showNewBuddy = 1;
    for (auto _ : state)
        BuildBuddyList(list, store, db, states, settings);
    state.SetComplexityN(n);
    // The rate is friends per second over all iterations, and inverting it gives seconds per
    // friend: 5,000 friends in 10 ms show as 2 microseconds.
    state.counters["s_per_friend"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["items"] = list.GetItemCount();
    list.DestroyWindow();
    parent.DestroyWindow();
    // Closed before the temporary folder that holds its file is removed.
    db.Close();
}

// Real time, because much of a login is spent waiting for the service, which CPU time would not
// show. The iteration count and the real-time setting become part of the run's name, which
// Finalize() looks up; change them together.
BENCHMARK(Login_EngineOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Login_ToFilledMainView)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ReloadBuddyList)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Prints the usual table, then the whole login beside the engine alone, and the rebuild of 5,000 beside 100.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The complexity fit reports aggregate rows as well; only measured runs without an
            // error are kept.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // A run that was filtered out or failed has no entry, and its ratio is left out.
        auto ratio = [&](const char* a, const char* b, const char* what, double scale) {
            auto x = m_times.find(a), y = m_times.find(b);
            if (x != m_times.end() && y != m_times.end() && y->second > 0)
                GetOutputStream() << what << ": " << x->second / y->second * scale << "\n";
        };
        GetOutputStream() << "\n";
        ratio("Login_ToFilledMainView/iterations:3/real_time", "Login_EngineOnly/iterations:3/real_time",
              "Whole login to the filled main view, as a ratio of the engine alone", 1);
        // The times are for whole rebuilds, so the scale of 0.02 turns them into a ratio per
        // friend: 50 ms against 1 ms is 50, times 0.02 gives 1.
        ratio("ReloadBuddyList/5000", "ReloadBuddyList/100",
              "Rebuild per friend, 5,000 friends as a ratio of 100 (1 = linear)", 100.0 / 5000.0);
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed; a platform chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitializeGuiThread();
    res::RegisterProgramResources();
    // The data and configuration folders are redirected before any account is opened, so the
    // benchmark leaves the user's own files alone.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    CResManager::GetInstance()->Load();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The account and the resources are released while the GUI thread's platform layer is still
    // up.
    CMyInfo::GetInstance()->Reset();
    CResManager::GetInstance()->Release();
    platform::ShutdownGuiThread();
    return 0;
}
