// The sticker manager's transfers, driven through fake file sessions and a scripted server-list answer: a single
// sticker for a chat window (UWM_STICKER_READY and who frees the window's record on success and on every failure),
// and a shop's package download (sticker list, package, unpack, document, installed flag, what the shop is told).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/TextConversions.h"
#include "messaging/NameNumberPair.h"
#include "messaging/ServerRecord.h"
#include "messaging/TCPFileSession.h"
#include "platform/windows/WinUser.h"
#include "stickers/StickerMessages.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"
#include "tests/stickers/StickerPackageBytes.h"
#include "tests/stickers/StickerWebHost.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace {

namespace fs = std::filesystem;
using testing_support::WaitFor;
using vorbel_test::ScriptedHttpServer;

// A transfer that never touches the network: the test plays the file server through it.
class FakeSession : public TCPFileSession {
public:
    // The request is kept even when the start is refused, because the other methods take the
    // dispatcher, the folder and the file name from it. A test must therefore let the manager
    // start the session before it calls Complete, Arrive, Fail or Progress.
    bool start(const TCPFileRequest& request) override {
        m_started = request;
        return s_startWorks;
    }
    void stop() override { m_stopped = true; }

    // The file arrives (written where the request wants it) and the completion is reported as the I/O thread would.
    void Complete(const std::string& bytes) {
        // The file is on disk before the completion is reported, so whoever handles onCompleted
        // can open it at once.
        Arrive(bytes);
        m_started.dispatcher->onCompleted(this, m_started);
    }
    // Writes the file without reporting it, for tests that call OnFileCompleted themselves. Folder
    // and file name are joined with no separator between them, so the request's folder has to end
    // in one.
    void Arrive(const std::string& bytes) {
        vorbel_test::WriteAll(fs::path(WideToUtf8(m_started.localFolder + m_started.localFileName)), bytes);
    }
    // The error carries the session but not the request, so the manager has to find out from the
    // session pointer which transfer failed.
    void Fail(int type, int code) { m_started.dispatcher->onError(this, type, code, "refused"); }
    void Progress(int done, int total) { m_started.dispatcher->onProgress(this, m_started, done, total); }

    // Static because the manager makes its sessions through MakeFake and starts them itself, which
    // leaves a test no object to configure beforehand. SetUp puts it back to true.
    static inline bool s_startWorks = true;
    TCPFileRequest m_started;
    bool m_stopped = false;
};

// One question put to the server list. AnswerServer hands both tag and value back, which is how an
// answer is tied to its request.
struct ServerAsk {
    std::wstring tag;
    int value = 0;
};

// Sessions in the order they were made. The shared pointers keep a session and its m_started
// readable after the manager has let go of its own reference.
std::vector<std::shared_ptr<FakeSession>> g_sessions;
std::vector<ServerAsk> g_asks;
bool g_serverReachable = true;
std::vector<int> g_shopTold;

std::shared_ptr<TCPFileSession> MakeFake() {
    g_sessions.push_back(std::make_shared<FakeSession>());
    return g_sessions.back();
}
// A refused ask is not recorded, so the size of g_asks counts the questions that really went out.
// The listener is ignored because the tests answer by calling OnServerInfo on the manager
// directly.
bool AskServer(IServerListListener*, const std::wstring& tag, const std::wstring&, int value) {
    if (g_serverReachable)
        g_asks.push_back({tag, value});
    return g_serverReachable;
}
// Records the result and not the dialog, so a test that expects one element also proves that the
// shop was told exactly once.
void TellShop(CStickerShopDlg*, int result) {
    g_shopTold.push_back(result);
}

// The chat window's side of UWM_STICKER_READY: what arrived, and how often the manager freed a record.
struct Delivery {
    // Zero on failure. On success it is the pointer given to RequestStickerDownload, which the
    // receiver now owns and has to delete.
    WPARAM record = 0;
    // Copies taken while the message is handled, so a test can check them later without relying on
    // how long the sender's names live.
    std::wstring code, fileName;
    int lentRecord = 0;  // on failure: the value of the record the manager lends for the call
};
std::vector<Delivery> g_deliveries;
int g_freed = 0;

LRESULT CALLBACK ChatWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_STICKER_READY) {
        const auto* names = reinterpret_cast<const NameNumberPair*>(lParam);
        // The downcast holds only because the sender passes a tagStickerReadyNames behind the
        // NameNumberPair pointer. Another sender of this message would have to do the same.
        const void* lent = static_cast<const tagStickerReadyNames*>(names)->failedRecord;
        // A lent record is read here, during the call, because the manager frees it itself and a
        // kept pointer would dangle. Zero means nothing was lent, which is why the tests use
        // records with other values, 7 and 8.
        g_deliveries.push_back({wParam, names->name, names->number, lent ? *static_cast<const int*>(lent) : 0});
        return 0;
    }
    // Window creation depends on this default: WM_NCCREATE must get a nonzero result or
    // CreateWindowExW returns null.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
// Handed over with each record. It deletes an int, so it fits only records made with new int, and
// the count lets a test tell one release from none or two.
void FreeRecord(void* record) {
    ++g_freed;
    delete static_cast<int*>(record);
}

// The catalogue reply for the category "pack". Tests compare the stored pack.json with this text
// byte for byte, and the caption "(팩)02" is the code that must lead to pack_02.gif.
const char kPackList[] =
    R"({"categoryname":"pack","icon":"pack_tab","stickerfile":"pack.tar.gz",)"
    R"("stickerlist":[{"filename":"pack_01.png","caption":"(팩)01"},{"filename":"pack_02.gif","caption":"(팩)02"}]})";

// The manager is a singleton that outlives each test, so the fixture fills its folders, categories
// and hooks in SetUp and empties or restores them in TearDown. Table tests call TearDown and SetUp
// at the top of each round: the first TearDown closes the SetUp made by the framework, and the
// framework's own TearDown closes the last round. Both must therefore stay repeatable on one
// fixture object.
class StickerDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sessions.clear();
        g_asks.clear();
        g_deliveries.clear();
        g_shopTold.clear();
        g_freed = 0;
        g_serverReachable = true;
        FakeSession::s_startWorks = true;
        CStickerMngr::s_makeFileSession = &MakeFake;
        CStickerMngr::s_requestServerInfo = &AskServer;
        CStickerMngr::s_tellShop = &TellShop;
        // Cases of one test share the home folder: each starts with nothing downloaded.
        for (const char* folder : {"downloaded", "sticker-temp", "temp"})
            fs::remove_all(m_home.Root() / folder);
        // A new host for each round, so that its list of exchanges holds the requests of this
        // round alone.
        m_web = std::make_unique<StickerWebHost>(m_home.Root());
        Mngr().m_strDownloadedFolder = TempHome::Folder(Downloaded());
        Mngr().m_strTempFolder = TempHome::Folder(m_home.Root() / "sticker-temp");
        Mngr().m_strPackageFolder = TempHome::Folder(m_home.Root() / "temp");
        tagStickerCategory pack;
        pack.categoryname = pack.categorytitle = "pack";
        pack.categoryname_Android = "(팩)";
        pack.categoryprice = "1000";
        tagStickerCategory owned = pack;
        owned.categoryname = "owned";
        owned.installed = true;
        // Listed by a server, but named like the program's own temporary folder beside the categories.
        tagStickerCategory temp = pack;
        temp.categoryname = "Temp";
        // Replacing the whole list also drops an installed flag that an earlier round left on
        // "pack".
        Mngr().m_categories = {pack, owned, temp};

        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ChatWndProc;
        wc.lpszClassName = L"StickerDownloadTestChat";
        // The result is not checked: from the second SetUp in the process on, the class exists
        // already, registering it again fails, and the window is made from the existing class.
        RegisterClassExW(&wc);
        // A message-only window: it is never shown but still receives the messages the manager
        // sends to a chat window.
        m_chat = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_chat);
    }
    void TearDown() override {
        // One test destroys the window itself, to play a chat that was closed early.
        if (IsWindow(m_chat))
            DestroyWindow(m_chat);
        // Every transfer the test started has ended: nothing is left waiting in the manager.
        EXPECT_FALSE(Mngr().IsCurrentSession(0));
        CStickerMngr::s_makeFileSession = m_make;
        CStickerMngr::s_requestServerInfo = m_ask;
        CStickerMngr::s_tellShop = m_tell;
        // The waiting time goes back to its default here, so a looping test that shortens it has
        // to do so again after each SetUp.
        CStickerMngr::s_serverWaitMs = m_wait;
        Mngr().m_categories.clear();
        Mngr().m_strDownloadedFolder.clear();
        Mngr().m_strTempFolder.clear();
        Mngr().m_strPackageFolder.clear();
        g_sessions.clear();
        m_web.reset();
        // The shop is a member of the fixture and is destroyed with it, while the manager lives on
        // and must not keep a pointer to it.
        Mngr().ForgetShop(&m_shop);
    }

    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }
    fs::path Downloaded() const { return m_home.Root() / "downloaded"; }
    // The server-list answer to the last ask, naming a sticker file server (or none).
    static void AnswerServer(bool withStickerServer = true) {
        // A fatal assertion leaves only this helper, not the test that called it, so callers check
        // the effects of the answer themselves.
        ASSERT_FALSE(g_asks.empty());
        ServerRecord record;
        // Without a sticker server the record still exists and names a country, but host and port
        // stay unset. That differs from the null record some tests pass to OnServerInfo for a
        // country that has none.
        record.countryCode = L"82";
        if (withStickerServer) {
            record.scHost = L"127.0.0.1";
            record.scPort = L"23091";
        }
        // Asks are not removed once answered, so calling this again, or after the request was
        // given up, sends a repeated or late answer.
        Mngr().OnServerInfo(&record, g_asks.back().tag, g_asks.back().value);
    }
    // The new int belongs to the manager until the request ends. On success it passes to the
    // window through wParam, on failure the manager releases it through FreeRecord.
    void RequestSticker(const std::wstring& fileName = L"pack_02.gif") {
        Mngr().RequestStickerDownload(L"(팩)02", fileName, m_chat, new int(7), &FreeRecord);
    }

    TempHome m_home;
    std::unique_ptr<StickerWebHost> m_web;
    // The shop whose download runs (its window is never made; what it is told is recorded).
    CStickerShopDlg m_shop;
    HWND m_chat = nullptr;
    // These initialisers run when the fixture is constructed, before the first SetUp installs the
    // fakes. Saving the hooks inside SetUp would need more care, since it runs several times in
    // some tests.
    decltype(CStickerMngr::s_makeFileSession) m_make = CStickerMngr::s_makeFileSession;
    decltype(CStickerMngr::s_requestServerInfo) m_ask = CStickerMngr::s_requestServerInfo;
    decltype(CStickerMngr::s_tellShop) m_tell = CStickerMngr::s_tellShop;
    UINT m_wait = CStickerMngr::s_serverWaitMs;
};

// Follows one sticker through all its stages: request, server-list question, answer, file
// transfer, message to the window. The request carries host and port from the answer, and the file
// name serves as the key.
TEST_F(StickerDownloadTest, ArrivedStickerGoesToItsWindowWithTheRecordAndIsFoundThereafter) {
    RequestSticker();
    ASSERT_EQ(g_asks.size(), 1u);
    EXPECT_EQ(g_asks[0].tag, L"(팩)02");
    AnswerServer();
    ASSERT_EQ(g_sessions.size(), 1u);
    const TCPFileRequest& request = g_sessions[0]->m_started;
    EXPECT_EQ(request.mode, TCPFileRequest::kDownloadFile);
    EXPECT_EQ(request.host + ":" + request.port, "127.0.0.1:23091");
    EXPECT_EQ(request.fileKey, "pack_02.gif");
    EXPECT_EQ(request.localFolder, Mngr().StickerTempFolder());

    g_sessions[0]->Complete("GIF89a");
    // The delivery reaches the window as a message, so the test waits for it and does not expect
    // it when Complete returns.
    ASSERT_TRUE(WaitFor([] { return !g_deliveries.empty(); }));
    ASSERT_EQ(g_deliveries.size(), 1u);
    // The window's side owns the record now, and the smart pointer releases it as a chat window
    // would have to.
    std::unique_ptr<int> record(reinterpret_cast<int*>(g_deliveries[0].record));
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, 7);
    EXPECT_EQ(g_deliveries[0].code + L"|" + g_deliveries[0].fileName, L"(팩)02|pack_02.gif");
    // A release by the manager here would be a second one, since the window already has the
    // record.
    EXPECT_EQ(g_freed, 0);
    // The lookup needs no further transfer: the arrived file is found in the temporary folder by
    // code and name.
    EXPECT_EQ(Mngr().GetStickerFilePath(L"(팩)02", L"pack_02.gif"), Mngr().StickerTempFolder() + L"pack_02.gif");
}

TEST_F(StickerDownloadTest, TheSameStickerAskedForAgainOnItsWayJoinsTheTransferAndEndsWithIt) {
    for (const bool arrives : {true, false}) {
        SCOPED_TRACE(arrives ? "the transfer ends well" : "the transfer fails");
        TearDown();
        SetUp();
        RequestSticker();
        Mngr().RequestStickerDownload(L"(팩)02", L"pack_02.gif", m_chat, new int(8), &FreeRecord);
        // Two requests but one question: the second joined the first before the server list had
        // even answered.
        ASSERT_EQ(g_asks.size(), 1u);
        AnswerServer();
        ASSERT_EQ(g_sessions.size(), 1u);
        EXPECT_TRUE(g_sessions[0]->m_started.replaceExisting) << "the cache's own copy is replaced, not numbered";
        if (arrives)
            g_sessions[0]->Complete("GIF89a");
        else
            g_sessions[0]->Fail(6, 0);
        ASSERT_TRUE(WaitFor([] { return g_deliveries.size() == 2; }));
        std::vector<int> records;
        for (const Delivery& delivery : g_deliveries) {
            EXPECT_EQ(delivery.code + L"|" + delivery.fileName, L"(팩)02|pack_02.gif");
            // On failure wParam is zero, so the smart pointer holds null and the value comes from
            // the lent record. One loop thus covers both outcomes.
            std::unique_ptr<int> record(reinterpret_cast<int*>(delivery.record));
            records.push_back(record ? *record : delivery.lentRecord);
        }
        // Each waiting request gets a delivery of its own, in the order of asking.
        EXPECT_EQ(records, (std::vector<int>{7, 8}));
        // On success both records went to the window and none is freed by the manager. On failure
        // it frees both, one for each request.
        EXPECT_EQ(g_freed, arrives ? 0 : 2);
        // Once it has ended, a new request is a transfer of its own.
        RequestSticker();
        EXPECT_EQ(g_asks.size(), 2u);
        // A null record ends this third request without a session, so nothing is left waiting when
        // TearDown checks the manager.
        Mngr().OnServerInfo(nullptr, g_asks.back().tag, g_asks.back().value);
        ASSERT_TRUE(WaitFor([] { return g_deliveries.size() == 3; }));
    }
}

// Each case breaks the chain at a different link, and all must end alike: the record is freed
// once, and a window that still exists gets one message with a zero record.
TEST_F(StickerDownloadTest, StickerThatCannotComeFreesTheRecordOnceAndTellsALiveWindow) {
    enum How {
        kTransferError,
        kNoServerRecord,
        kNoStickerServer,
        kServerUnreachable,
        kNoAnswer,
        kStartRefused,
        kWindowGone,
        kHostileName
    };
    struct Case {
        const char* label;
        How how;
    };
    const Case cases[] = {
        {"the file server refuses (code 0)", kTransferError},
        {"the country has no server record", kNoServerRecord},
        {"the record names no sticker file server", kNoStickerServer},
        {"the server list cannot be asked", kServerUnreachable},
        {"the server list never answers", kNoAnswer},
        {"the transfer cannot start", kStartRefused},
        {"the window went before the sticker came", kWindowGone},
        {"the message names a file outside the folder", kHostileName},
    };
    CStickerMngr::s_serverWaitMs = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        // The switches are set after SetUp, which turns both back to true.
        g_serverReachable = c.how != kServerUnreachable;
        FakeSession::s_startWorks = c.how != kStartRefused;
        // Shortened again because TearDown has just restored the default. Without it the case that
        // never gets an answer would sit through the full waiting time.
        CStickerMngr::s_serverWaitMs = 50;
        RequestSticker(c.how == kHostileName ? L"../pack_02.gif" : L"pack_02.gif");
        // From here each case is driven just as far as its failure needs. An unreachable list, a
        // missing answer and a refused name need no further step, while a refused start shows
        // itself once the answer makes the manager start the session.
        if (c.how == kNoServerRecord)
            Mngr().OnServerInfo(nullptr, g_asks.back().tag, g_asks.back().value);
        if (c.how == kNoStickerServer)
            AnswerServer(false);
        if (c.how == kTransferError || c.how == kWindowGone || c.how == kStartRefused)
            AnswerServer();
        if (c.how == kTransferError)
            g_sessions.back()->Fail(6, 0);
        if (c.how == kWindowGone) {
            // The window must go before the file arrives, so that the manager has a finished
            // sticker and nobody to give it to.
            DestroyWindow(m_chat);
            g_sessions.back()->Complete("GIF89a");
        }
        // The wait is for the release and not for a delivery, because the case with the destroyed
        // window never gets one.
        ASSERT_TRUE(WaitFor([] { return g_freed > 0; }));
        EXPECT_EQ(g_freed, 1);
        if (c.how == kWindowGone) {
            EXPECT_TRUE(g_deliveries.empty());
        } else {
            ASSERT_EQ(g_deliveries.size(), 1u);
            EXPECT_EQ(g_deliveries[0].record, 0u);
            EXPECT_EQ(g_deliveries[0].lentRecord, 7) << "the window can still show what the message said";
            EXPECT_EQ(g_deliveries[0].code, L"(팩)02");
            EXPECT_EQ(Mngr().GetStickerFilePath(L"(팩)02", L"pack_02.gif"), L"");
        }
        // A late answer to a request that was given up finds nothing to start.
        if (c.how == kNoAnswer) {
            // The wait has run out by now, but the question is still in g_asks and can be
            // answered. The session count must not change, or an abandoned request would start a
            // transfer.
            const std::size_t sessions = g_sessions.size();
            AnswerServer();
            EXPECT_EQ(g_sessions.size(), sessions);
        }
        // The name with "../" is turned down before anything is asked, so it never becomes part of
        // a local path.
        if (c.how == kHostileName)
            EXPECT_TRUE(g_asks.empty());
    }
}

// Runs the two-stage shop download: the list comes from the web host, then the package from the
// file server. Only a complete unpack may leave a category folder, a document and the installed
// flag behind.
TEST_F(StickerDownloadTest, ShopDownloadInstallsTheCategoryOnlyWhenItsPackageUnpacked) {
    struct Case {
        const char* label;
        std::string package;  // empty: the transfer fails
        bool installed;
    };
    const std::string good = vorbel_test::Gzip(
        vorbel_test::Tar({{"pack_01.png", "one"}, {"pack_02.gif", "two"}, {"pack_tab_normal.png", "tab"}}));
    // Half of a good gzip stream starts out valid and breaks off, so the failure shows only while
    // unpacking and not at the first bytes.
    const Case cases[] = {
        {"good package", good, true},
        {"corrupt stream", good.substr(0, good.size() / 2), false},
        {"transfer refused", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        // The reply comes gzip-encoded, as the web host sends it when asked to.
        m_web->SetReply(ScriptedHttpServer::Response(200, vorbel_test::Gzip(kPackList), {"Content-Encoding: gzip"}));
        EXPECT_TRUE(Mngr().RequestStickerList(L"pack", &m_shop));
        // Also waits for the shop to be told, so that an early failure ends the wait at once and
        // the assertion on g_asks below reports it.
        ASSERT_TRUE(WaitFor([] { return !g_asks.empty() || !g_shopTold.empty(); }));
        const std::vector<vorbel_test::HttpExchange> asked = m_web->Server().Exchanges();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].target, "/sticker/getlist.php?type=sticker&categoryname=pack&lang=en");
        EXPECT_EQ(asked[0].Header("Accept-Encoding"), "gzip");
        ASSERT_EQ(g_asks.size(), 1u);
        EXPECT_EQ(g_asks[0].tag, L"pack");
        AnswerServer();
        ASSERT_EQ(g_sessions.size(), 1u);
        FakeSession& session = *g_sessions[0];
        EXPECT_EQ(session.m_started.fileKey, "pack.tar.gz");
        EXPECT_EQ(session.m_started.localFolder, Mngr().PackageFolder());
        if (c.package.empty()) {
            session.Fail(6, 0);
        } else {
            // The completion is handled at once; the package unpacks on a worker, whose result comes as a message.
            session.Arrive(c.package);
            // Called directly and not through Complete, so that it runs on the test's own thread.
            // If the shop had been told by the time it returns, the unpacking would have happened
            // inside the call.
            Mngr().OnFileCompleted(&session);
            EXPECT_TRUE(g_shopTold.empty()) << "the package was unpacked on the GUI thread";
            // The transfer is over, but the manager must count the running unpack as work.
            EXPECT_FALSE(Mngr().IsIdle());
        }
        ASSERT_TRUE(WaitFor([] { return !g_shopTold.empty(); }));
        EXPECT_EQ(g_shopTold,
                  std::vector<int>{c.installed ? CStickerShopDlg::kDownloadDone : CStickerShopDlg::kDownloadFailed});
        EXPECT_EQ(Mngr().FindCategoryByName(L"pack")->installed, c.installed);
        // The document makes the category installed at the next load, so it exists only beside a whole package.
        const fs::path document = Downloaded() / "pack" / "pack.json";
        EXPECT_EQ(fs::exists(document), c.installed);
        if (c.installed) {
            // The reply came compressed, yet the stored document is the plain text.
            EXPECT_EQ(vorbel_test::ReadAll(document), kPackList);
            EXPECT_EQ(vorbel_test::ReadAll(Downloaded() / "pack" / "pack_02.gif"), "two");
            // The code ends in a newline here and must still match the caption "(팩)02".
            EXPECT_EQ(Mngr().FindStickerFileByCode(L"(팩)02\n"),
                      TempHome::Folder(Downloaded() / "pack") + L"pack_02.gif");
        } else {
            // Whatever a broken package had unpacked so far must not remain, not even as an empty
            // folder.
            EXPECT_FALSE(fs::exists(Downloaded() / "pack"));
        }
        // The downloaded package is not kept once it has been dealt with.
        EXPECT_FALSE(fs::exists(m_home.Root() / "temp" / "pack.tar.gz"));
    }
}

// Both downloads use the same package path and the same category folder, so the second must
// neither disturb the first nor be dropped.
TEST_F(StickerDownloadTest, TwoPackagesOfOneCategoryUnpackOneAfterTheOtherAndBothInstall) {
    const std::string good = vorbel_test::Gzip(vorbel_test::Tar({{"pack_01.png", "one"}, {"pack_02.gif", "two"}}));
    // The shop was closed and opened again while the first download ran, and asked for the category once more.
    Mngr().m_pShopDlg = &m_shop;
    m_web->SetReply(ScriptedHttpServer::Response(200, kPackList));
    // Each round waits until its own question is there before answering, because AnswerServer
    // replies to the latest one. The result is two open sessions for one category.
    for (std::size_t asked = 1; asked <= 2; ++asked) {
        EXPECT_TRUE(Mngr().RequestStickerList(L"pack", &m_shop));
        ASSERT_TRUE(WaitFor([&] { return g_asks.size() == asked; }));
        AnswerServer();
    }
    ASSERT_EQ(g_sessions.size(), 2u);
    // The second package comes while the GUI thread has not yet heard how the first one's unpack ended.
    const fs::path package = m_home.Root() / "temp" / "pack.tar.gz";
    g_sessions[0]->Arrive(good);
    Mngr().OnFileCompleted(g_sessions[0].get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // This loop only sleeps and handles no window messages, so the worker's result stays unheard
    // while the file disappears. The disappearance shows that the worker took the package and that
    // the path is free for the second one.
    while (fs::exists(package) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(fs::exists(package)) << "the first unpack did not take its package";
    g_sessions[1]->Arrive(good);
    Mngr().OnFileCompleted(g_sessions[1].get());
    // Two results alone would not show that the manager has finished, so the wait asks for both
    // conditions.
    ASSERT_TRUE(WaitFor([] { return Mngr().IsIdle() && g_shopTold.size() == 2; }));
    EXPECT_EQ(g_shopTold, (std::vector<int>{CStickerShopDlg::kDownloadDone, CStickerShopDlg::kDownloadDone}));
    EXPECT_TRUE(Mngr().FindCategoryByName(L"pack")->installed);
    EXPECT_EQ(vorbel_test::ReadAll(Downloaded() / "pack" / "pack.json"), kPackList);
    EXPECT_EQ(vorbel_test::ReadAll(Downloaded() / "pack" / "pack_02.gif"), "two");
}

// The shop must hear a result even when nothing is downloaded, or it would go on waiting. The
// cases separate a category that cannot be had from a download that went wrong.
TEST_F(StickerDownloadTest, ShopIsToldWheneverNoPackageWillCome) {
    struct Case {
        const char* label;
        const wchar_t* name;
        const char* reply;  // null: no request is made
        int told;
    };
    const Case cases[] = {
        {"already installed", L"owned", nullptr, CStickerShopDlg::kDownloadDone},
        {"not in the catalogue", L"other", nullptr, CStickerShopDlg::kDownloadUnknownCategory},
        {"a name that would leave the folder", L"../pack", nullptr, CStickerShopDlg::kDownloadUnknownCategory},
        {"the name of the temporary folder", L"Temp", nullptr, CStickerShopDlg::kDownloadUnknownCategory},
        {"the reply names the temporary folder", L"pack",
         R"({"categoryname":"Temp","icon":"i","stickerfile":"t.tar.gz","stickerlist":[]})",
         CStickerShopDlg::kDownloadUnknownCategory},
        {"the server does not know it", L"pack", R"({"result":"category_not_exist"})",
         CStickerShopDlg::kDownloadUnknownCategory},
        {"the reply names another category", L"pack",
         R"({"categoryname":"else","icon":"i","stickerfile":"e.tar.gz",)"
         R"("stickerlist":[]})",
         CStickerShopDlg::kDownloadUnknownCategory},
        {"the reply is no JSON", L"pack", "<html>", CStickerShopDlg::kDownloadFailed},
        {"the reply lacks the package", L"pack", R"({"categoryname":"pack","icon":"i","stickerlist":[]})",
         CStickerShopDlg::kDownloadFailed},
        {"the package name would leave the folder", L"pack",
         R"({"categoryname":"pack","icon":"i","stickerfile":"../p.tar.gz","stickerlist":[]})",
         CStickerShopDlg::kDownloadFailed},
        {"the web host fails", L"pack", "", CStickerShopDlg::kDownloadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        // A null reply means that no web request is expected. An empty one stands for status 500
        // carrying a perfectly good list, so a manager that looked at the body alone would wrongly
        // go on.
        if (c.reply)
            m_web->SetReply(*c.reply ? ScriptedHttpServer::Response(200, c.reply)
                                     : ScriptedHttpServer::Response(500, kPackList));
        // The return value says whether a web request was made. It is false for "owned" too,
        // although the shop is then told that the download is done.
        EXPECT_EQ(Mngr().RequestStickerList(c.name, &m_shop), c.reply != nullptr);
        ASSERT_TRUE(WaitFor([] { return !g_shopTold.empty(); }));
        EXPECT_EQ(g_shopTold, std::vector<int>{c.told});
        // All these cases end before the file server is looked up, so no transfer can have begun.
        EXPECT_TRUE(g_asks.empty());
        EXPECT_FALSE(fs::exists(Downloaded() / "pack"));
    }
}

// 500 categories with a thumbnail and a preview each make 1000 pictures, and one is already there,
// which leaves 999 transfers. The test checks the limit on running transfers, the priority of a
// person's request and that the queue drains completely.
TEST_F(StickerDownloadTest, A500CategoryListFetchesThreePicturesAtATimeBehindWhatAPersonWaitsFor) {
    for (const char* name : {"inza", "monster"}) {
        fs::create_directories(m_home.Root() / "builtin" / name);
        vorbel_test::WriteAll(m_home.Root() / "builtin" / name / (std::string(name) + ".json"),
                              R"({"icon":"i","stickerlist":[]})");
    }
    // An empty picture that a transfer which broke off left there earlier is fetched again; a whole one is not.
    const fs::path temp = m_home.Root() / "sticker-temp";
    fs::create_directories(temp);
    vorbel_test::WriteAll(temp / "c0_t.png", "");
    vorbel_test::WriteAll(temp / "c0_p.png", "picture");
    std::string body = R"({"categorylist":[)";
    for (int i = 0; i < 500; ++i) {
        const std::string name = "c" + std::to_string(i);
        // The custom delimiter is needed because the text contains a bracket followed by a quote,
        // which would end a plain raw string too soon. The comma goes before each entry but the
        // first.
        body += (i ? "," : "") + std::string(R"({"categorytitle":"T","categoryname":")") + name +
                R"x(","categoryname_Android":"()x" + name + R"x()","categoryprice":"1000","categorycontent":"",)x" +
                R"("categorythumbnail":")" + name + R"(_t.png","categorypreview":")" + name + R"(_p.png"})";
    }
    body += "]}";
    auto load = std::make_unique<CStickerMngr::tagCatalogueLoad>();
    const CStickerMngr::tagStickerFolders folders{TempHome::Folder(m_home.Root() / "builtin"),
                                                  Mngr().DownloadedStickerFolder(), Mngr().StickerTempFolder()};
    ASSERT_TRUE(CStickerMngr::LoadCategories(body, folders, *load));
    ASSERT_EQ(load->downloads.size(), 999u);
    EXPECT_EQ(load->downloads[0].request.fileKey, "c0_t.png");
    // The empty leftover is deleted while the catalogue loads, before its transfer starts, so it
    // cannot be taken for a finished picture.
    EXPECT_FALSE(fs::exists(temp / "c0_t.png"));

    // Ownership of the load passes to the manager here, so its downloads are checked before this
    // call.
    Mngr().OnCategoriesLoaded(std::move(load));
    AnswerServer();
    EXPECT_EQ(g_sessions.size(), CStickerMngr::kMaxRunningTransfers);
    // With three running, 996 of the 999 pictures wait.
    EXPECT_EQ(Mngr().QueuedTransfers(), 999u - CStickerMngr::kMaxRunningTransfers);
    // A chat window's sticker waits only for a free place, not for the pictures queued before it.
    RequestSticker();
    AnswerServer();
    EXPECT_EQ(g_sessions.size(), CStickerMngr::kMaxRunningTransfers);
    // A failed transfer must free its place just as a finished one does. The free place goes to
    // the chat sticker, ahead of the 996 waiting pictures.
    g_sessions[0]->Fail(4, 0);
    ASSERT_TRUE(WaitFor([] { return g_sessions.size() == CStickerMngr::kMaxRunningTransfers + 1; }));
    EXPECT_EQ(g_sessions.back()->m_started.fileKey, "pack_02.gif");

    // Each end starts the next; never more than three run.
    for (std::size_t i = 1; i < g_sessions.size(); ++i) {
        g_sessions[i]->Complete("png");
        // Session 0 has ended already, so after session i there are i + 1 ended ones and up to
        // three running. For i = 1 that makes 5 started and 3 running. The total is 999 pictures
        // and one sticker, so from i = 997 on the number stays at 1000 and the running ones fall
        // to 2, 1 and 0.
        const std::size_t started = std::min<std::size_t>(1000, i + 1 + CStickerMngr::kMaxRunningTransfers);
        ASSERT_TRUE(WaitFor([&] {
            return g_sessions.size() == started && Mngr().RunningTransfers() == started - i - 1;
        })) << "after transfer "
            << i;
    }
    EXPECT_TRUE(Mngr().IsIdle());
    // Pictures of the catalogue are sent to no chat window, so the one delivery is the sticker's.
    ASSERT_EQ(g_deliveries.size(), 1u);
    delete reinterpret_cast<int*>(g_deliveries[0].record);
    // The picture that was there before the load keeps its content, where a new transfer would
    // have written "png".
    EXPECT_EQ(vorbel_test::ReadAll(temp / "c0_p.png"), "picture");
    EXPECT_EQ(vorbel_test::ReadAll(temp / "c499_p.png"), "png");
}

// Needs no fixture, since the address is built by a static function. An encoded "&" or "=" cannot
// open a second parameter, an encoded line break cannot start a new header line, and other
// characters become their UTF-8 bytes, as 곰 becomes ea b3 b0.
TEST(StickerListUrl, TheCategoryNameIsEncodedAsOneQueryValue) {
    struct Case {
        const wchar_t* name;
        const wchar_t* query;
    };
    const Case cases[] = {
        {L"pack", L"categoryname=pack&lang=en"},
        {L"x&type=category", L"categoryname=x%26type%3dcategory&lang=en"},
        {L"a b\r\nHost: evil", L"categoryname=a%20b%0d%0aHost%3a%20evil&lang=en"},
        {L"곰", L"categoryname=%ea%b3%b0&lang=en"},
    };
    for (const Case& c : cases) {
        const std::wstring url = CStickerMngr::StickerListUrl(c.name);
        // Compares from the parameter on, so the test does not depend on the host and path before
        // it.
        EXPECT_EQ(url.substr(url.find(L"categoryname=")), c.query) << WideToUtf8(c.name);
    }
}

TEST_F(StickerDownloadTest, PackageProgressReachesTheShopIn64BitArithmetic) {
    struct Case {
        std::int64_t done, total;
        int percent;
    };
    // The table fixes the edges: an unknown total gives 0, fractions are cut off (1 of 3 is 33),
    // more than the total stays at 100 and a negative count gives 0.
    const Case cases[] = {
        {0, 0, 0}, {5, 0, 0}, {50, 100, 50}, {1, 3, 33}, {2000000000, 2100000000, 95}, {120, 100, 100}, {-5, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStickerMngr::ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;

    CStickerShopDlg shop;
    m_web->SetReply(ScriptedHttpServer::Response(200, kPackList));
    Mngr().RequestStickerList(L"pack", &shop);
    ASSERT_TRUE(WaitFor([] { return !g_asks.empty(); }));
    AnswerServer();
    ASSERT_EQ(g_sessions.size(), 1u);
    // A package of over 21 MB: done x 100 no longer fits 32 bits.
    g_sessions[0]->Progress(30000000, 40000000);
    // Progress also reaches the shop by way of a message. Any value but zero ends the wait, and
    // the next check decides whether it is right.
    ASSERT_TRUE(WaitFor([&] { return shop.m_nProgress != 0; }));
    // 30000000 x 100 is 3000000000, above the signed 32-bit limit of 2147483647. Divided by
    // 40000000 it gives 75.
    EXPECT_EQ(shop.m_nProgress, 75);
    g_sessions[0]->Fail(2, 111);
    ASSERT_TRUE(WaitFor([] { return !g_shopTold.empty(); }));
    // This shop is local and dies before TearDown, which forgets only the fixture's own shop.
    Mngr().ForgetShop(&shop);
}

}  // namespace
