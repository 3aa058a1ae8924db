// The sticker manager against the local service: the category list from the sticker web host, the shop pictures,
// a single sticker and packages (good and hostile) from the sticker file server the server list names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "chat/BubbleMessage.h"
#include "chat/ChatDlg.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "messaging/NameNumberPair.h"
#include "platform/windows/WinUser.h"
#include "stickers/StickerMessages.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"
#include "tests/e2e/ChatReceiveProbe.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WindowTesting.h"

namespace {

namespace fs = std::filesystem;
using testing_support::WaitFor;

// Results the manager hands to its shop hook, in order of arrival. RecordShop fills it without
// needing a shop dialog, and the package test empties it before each download.
std::vector<int> g_told;
void RecordShop(CStickerShopDlg*, int result) {
    g_told.push_back(result);
}

std::vector<std::wstring> g_ready;  // "code|file" of every UWM_STICKER_READY with a record
// Stands in for a chat window. The record in wParam passes to the window with the message, so it
// is deleted here as the int the test allocated; the names behind lParam are only read and stay
// with the sender.
LRESULT CALLBACK ChatWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_STICKER_READY) {
        const auto* names = reinterpret_cast<const NameNumberPair*>(lParam);
        g_ready.push_back(names->name + L"|" + names->number);
        delete reinterpret_cast<int*>(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
// Given to the manager along with the record, which it holds as a plain void pointer. The cast
// must name the type the test allocated, the same one ChatWndProc deletes.
void FreeRecord(void* record) {
    delete static_cast<int*>(record);
}

class StickerMngrEndToEnd : public e2e_testing::KimChatFixture {
protected:
    // The manager is a single object shared by all tests in the process. If its loaded flag stayed
    // up from an earlier test, the wait for the category list would end at once on old data, so
    // the list and the flag are reset before anything is asked for.
    void SetUp() override {
        StartKimSession();
        g_told.clear();
        g_ready.clear();
        const fs::path stage = home.Root() / "stage.ini";
        // The service's web port is known only while it runs, so the host entry is written to a
        // file at this point and loaded from there. This has to come after StartKimSession and
        // before the first request for the catalogue.
        vorbel_test::WriteAll(stage, "[HOST]\nstickerweb=http://127.0.0.1:" + std::to_string(server.WebPort()) + "\n");
        LoadServiceHosts(Utf8ToWide(stage.string()).c_str());
        CStickerMngr& mngr = Mngr();
        mngr.m_categories.clear();
        mngr.m_bCategoryListLoaded = false;
        mngr.m_strBuiltInFolder = Utf8ToWide(VORBEL_INSTALL_ROOT) + L"sticker/";
        mngr.m_strDownloadedFolder = TempHome::Folder(Downloaded());
        mngr.m_strTempFolder = TempHome::Folder(home.Root() / "sticker-temp");
        mngr.m_strPackageFolder = TempHome::Folder(home.Root() / "packages");
        CStickerMngr::s_tellShop = &RecordShop;
    }
    // Waits for running work to end before emptying the categories and folders that work may still
    // use. The hook and the hosts go back next, and the session ends last.
    void TearDown() override {
        WaitFor([] { return Mngr().IsIdle(); }, 20000);
        CStickerMngr& mngr = Mngr();
        mngr.DestroyShopDlg();
        mngr.m_categories.clear();
        mngr.m_bCategoryListLoaded = false;
        mngr.m_strBuiltInFolder.clear();
        mngr.m_strDownloadedFolder.clear();
        mngr.m_strTempFolder.clear();
        mngr.m_strPackageFolder.clear();
        CStickerMngr::s_tellShop = m_tell;
        LoadServiceHosts(L"");
        EndKimSession();
    }
    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }
    fs::path Downloaded() const { return home.Root() / "Sticker"; }

    // Initialised when the fixture is constructed, which is before SetUp puts RecordShop in place,
    // so it holds the hook TearDown has to restore.
    decltype(CStickerMngr::s_tellShop) m_tell = CStickerMngr::s_tellShop;
};

TEST_F(StickerMngrEndToEnd, CatalogueStickerAndPackagesComeFromTheLocalService) {
    CStickerMngr& mngr = Mngr();
    ASSERT_TRUE(mngr.RequestCategoryList());
    ASSERT_TRUE(WaitFor([&] { return mngr.m_bCategoryListLoaded; }, 20000));
    std::string names;
    // Joins name, installed mark and a space for each category, so one comparison checks the
    // order, the set and the state: "inza+ " is installed, "dotori- " is not.
    for (const tagStickerCategory& category : mngr.m_categories)
        names += category.categoryname + (category.installed ? "+ " : "- ");
    EXPECT_EQ(names, "inza+ monster+ dotori- nyangnyang- dodam- ");
    // The shop's pictures arrive in the sticker temporary folder.
    ASSERT_TRUE(WaitFor([&] { return mngr.IsIdle(); }, 20000));
    for (const char* picture : {"dotori_thumb.png", "dotori_preview.png", "dodam_thumb.png"})
        EXPECT_TRUE(fs::is_regular_file(home.Root() / "sticker-temp" / picture)) << picture;

    // A sticker of a category that is not installed, fetched on its own for a chat window.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ChatWndProc;
    wc.lpszClassName = L"StickerMngrEndToEndChat";
    RegisterClassExW(&wc);
    // A message-only window is never shown but still gets the messages addressed to it, which is
    // all the manager's answer needs.
    HWND chat = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(chat);
    const std::wstring code = L"(스티커_도토리다람쥐)안녕";
    mngr.RequestStickerDownload(code, L"sticker_dotori_02.7.png", chat, new int(1), &FreeRecord);
    // ChatWndProc runs on the thread that created the window, so g_ready fills while this wait
    // lets messages through, and the vector needs no lock.
    ASSERT_TRUE(WaitFor([] { return !g_ready.empty(); }, 20000));
    EXPECT_EQ(g_ready[0], code + L"|sticker_dotori_02.7.png");
    EXPECT_EQ(mngr.GetStickerFilePath(code, L"sticker_dotori_02.7.png"),
              mngr.StickerTempFolder() + L"sticker_dotori_02.7.png");
    DestroyWindow(chat);

    // Packages: hostile ones lose their bad entries or fail whole; nothing lands outside the category folder.
    struct Case {
        const char* kind;
        // The single result the shop hook must get. The test also derives from it whether the
        // category must end up installed.
        int told;
    };
    const Case cases[] = {
        {"traversal", CStickerShopDlg::kDownloadDone}, {"links", CStickerShopDlg::kDownloadDone},
        {"bomb", CStickerShopDlg::kDownloadFailed},    {"corrupt", CStickerShopDlg::kDownloadFailed},
        {"good", CStickerShopDlg::kDownloadDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The reply only has to begin with "OK": rfind with start 0 gives 0 for such a reply and
        // npos for one that begins otherwise.
        ASSERT_EQ(server.Control(std::string("STICKERPACKAGE dotori ") + c.kind).rfind("OK", 0), 0u);
        // Each case starts with no files and the category marked as not installed. Without this,
        // the flag set by "links" would still be true when "bomb" expects false, and files from
        // one case would be counted in the next.
        fs::remove_all(Downloaded());
        mngr.FindCategoryByName(L"dotori")->installed = false;
        g_told.clear();
        ASSERT_TRUE(mngr.RequestStickerList(L"dotori"));
        ASSERT_TRUE(WaitFor([] { return !g_told.empty(); }, 30000));
        // Compares the whole vector, so a second report that has arrived by now fails the test
        // just as a wrong result does.
        EXPECT_EQ(g_told, std::vector<int>{c.told});
        const bool installed = c.told == CStickerShopDlg::kDownloadDone;
        EXPECT_EQ(mngr.FindCategoryByName(L"dotori")->installed, installed);
        std::vector<std::string> written;
        // The folder was removed above and may not exist after a failed package. With an error
        // code the iterator then equals the end and the loop does nothing, where the other
        // constructor would throw.
        std::error_code error;
        for (const auto& item : fs::recursive_directory_iterator(Downloaded(), error)) {
            // is_directory follows links, so a link to a directory would pass as a real one
            // without the second test. Such a link falls through to the regular file check below
            // and fails there.
            if (item.is_directory() && !item.is_symlink()) {
                EXPECT_EQ(item.path(), Downloaded() / "dotori");
                continue;
            }
            EXPECT_TRUE(item.is_regular_file() && !item.is_symlink()) << item.path();
            written.push_back(fs::relative(item.path(), Downloaded()).string());
        }
        // A failed package may leave the empty category folder behind, since directories are not
        // put in the list, but no file.
        if (!installed) {
            EXPECT_TRUE(written.empty());
            continue;
        }
        EXPECT_TRUE(fs::is_regular_file(Downloaded() / "dotori" / "dotori.json"));
        EXPECT_TRUE(fs::is_regular_file(Downloaded() / "dotori" / "sticker_dotori_02.7.png"));
        for (const std::string& file : written)
            EXPECT_EQ(file.rfind("dotori/", 0), 0u) << file;
        // The category folder's parent is Downloaded(), and its grandparent is the test's home.
        // The walk above does not reach the home, so the file that would land there needs its own
        // check.
        EXPECT_FALSE(fs::exists(Downloaded() / "dotori" / "hard_link.png"));
        EXPECT_FALSE(fs::exists(Downloaded() / "escape_parent.png"));
        EXPECT_FALSE(fs::exists(home.Root() / "escape_grandparent.png"));
        // Every sticker the document lists is on disk and found by its code.
        const tagStickerCategory& dotori = *mngr.FindCategoryByName(L"dotori");
        // With no captions the loop below would pass without checking anything.
        ASSERT_FALSE(dotori.stickers.captions.empty());
        for (const auto& [caption, file] : dotori.stickers.captions)
            EXPECT_EQ(mngr.FindStickerFileByCode(Utf8ToWide(caption) + L"\n"),
                      TempHome::Folder(Downloaded() / "dotori") + Utf8ToWide(file));
    }
}

TEST_F(StickerMngrEndToEnd, AReceivedStickerOfACategoryNotInstalledShowsOnceItHasArrived) {
    // The program's own folders, so the bubble list shows the picture.
    const CString savedFolder = theApp.m_strUserStickerFolder, savedTemp = theApp.m_strUserStickerTempFolder;
    theApp.m_strUserStickerFolder = TempHome::Folder(Downloaded()).c_str();
    theApp.m_strUserStickerTempFolder = TempHome::Folder(Downloaded() / "Temp").c_str();
    CStickerMngr& mngr = Mngr();
    // SetUp gave the manager folders of its own. They are cleared here, and the picture is
    // expected under the application's temporary folder instead.
    mngr.m_strDownloadedFolder.clear();
    mngr.m_strTempFolder.clear();

    ASSERT_EQ(
        server.Control("ACT +821023456789 M:+821012345678:1:S:(스티커_도토리다람쥐)안녕:sticker_dotori_02.7.png:R:"
                       "안녕 <b>"),
        "OK");
    CChatDlg* chat = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Looked up again on each poll, because the window may not exist until the message
            // arrives.
            chat = mainview_testing::ChatOf(e2e_testing::kLee);
            return chat && ChatReceiveProbe::BubbleCount(chat) >= 1;
        },
        20000));
    const std::wstring picture = TempHome::Folder(Downloaded() / "Temp") + L"sticker_dotori_02.7.png";
    CVorbelListCtrl& list = ChatReceiveProbe::List(*chat);
    EXPECT_EQ(list.GetItem(0)->MessageText(), std::wstring(MakeStickerMarkup(picture.c_str()).GetString()));
    // The text after "R:" in the letter becomes the bubble's side text with its angle brackets
    // escaped, so "<b>" arrives as "&lt;b&gt;" and is not taken as markup.
    EXPECT_EQ(list.GetItem(0)->sideText, L"안녕 &lt;b&gt;");
    EXPECT_TRUE(fs::is_regular_file(fs::path(WideToUtf8(picture))));
    chat->ShowWindow(SW_SHOW);
    testing_support::SaveGrab(testing_support::Grab(chat->m_hWnd), "stickermngr-received-sticker");

    WaitFor([&] { return mngr.IsIdle(); }, 20000);
    theApp.m_strUserStickerFolder = savedFolder;
    theApp.m_strUserStickerTempFolder = savedTemp;
}

// The program's own sticker folders under the test's home (so the bubble list shows the pictures), and the
// manager's asks for the file server counted, or held back until the test lets them go.
struct HeldAsk {
    // Borrowed, so the listener must still exist when the ask is released. The strings beside it
    // are copies, because the references CountAsk receives may not outlive the call.
    IServerListListener* listener;
    std::wstring tag, country;
    int value;
};
std::vector<HeldAsk> g_held;
int g_asks = 0;
bool g_holdAsks = false;
decltype(CStickerMngr::s_requestServerInfo) g_askServer = nullptr;
// Counts an ask whether it is held or passed on. A held one returns true, so the caller takes it
// as accepted and goes on waiting for the answer.
bool CountAsk(IServerListListener* listener, const std::wstring& tag, const std::wstring& country, int value) {
    ++g_asks;
    if (!g_holdAsks)
        return g_askServer(listener, tag, country, value);
    g_held.push_back({listener, tag, country, value});
    return true;
}

const char kStickerFile[] = "sticker_dotori_02.7.png";

class ReceivedStickerEndToEnd : public StickerMngrEndToEnd {
protected:
    void SetUp() override {
        StickerMngrEndToEnd::SetUp();
        theApp.m_strUserStickerFolder = TempHome::Folder(Downloaded()).c_str();
        theApp.m_strUserStickerTempFolder = TempHome::Folder(Cache()).c_str();
        Mngr().m_strDownloadedFolder.clear();
        Mngr().m_strTempFolder.clear();
        fs::create_directories(Cache());
        g_held.clear();
        g_asks = 0;
        g_holdAsks = false;
        // Saved before the hook is replaced; in the other order CountAsk would be calling itself.
        g_askServer = CStickerMngr::s_requestServerInfo;
        CStickerMngr::s_requestServerInfo = &CountAsk;
    }
    void TearDown() override {
        // A test that stops early may leave asks held, and the work behind them could not finish.
        // They are let go before the idle wait, while the server and the folders are still in
        // place.
        ReleaseAsks();
        WaitFor([] { return Mngr().IsIdle(); }, 20000);
        CStickerMngr::s_requestServerInfo = g_askServer;
        theApp.m_strUserStickerFolder = m_savedFolder;
        theApp.m_strUserStickerTempFolder = m_savedTemp;
        StickerMngrEndToEnd::TearDown();
    }
    static void ReleaseAsks() {
        // Holding ends first, so asks made during the release go straight through. The swap keeps
        // the loop off the shared vector and makes a second call, as in TearDown, find nothing.
        // The server is asked directly, so g_asks does not count these again.
        g_holdAsks = false;
        std::vector<HeldAsk> held;
        held.swap(g_held);
        for (const HeldAsk& ask : held)
            g_askServer(ask.listener, ask.tag, ask.country, ask.value);
    }
    fs::path Cache() const { return Downloaded() / "Temp"; }
    // Everything in the sticker temporary folder, hidden names included.
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(Cache()))
            names.push_back(item.path().filename().string());
        // Directory order is unspecified, so the names are sorted to make comparisons stable.
        std::sort(names.begin(), names.end());
        return names;
    }
    // 이서연 sends the sticker of a category 김민준 has not installed.
    void ReceiveSticker(int time) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test then
        // notices through its own wait for the bubble.
        ASSERT_EQ(server.Control("ACT +821023456789 M:+821012345678:" + std::to_string(time) +
                                 ":S:(스티커_도토리다람쥐)안녕:" + kStickerFile + ":R:안녕"),
                  "OK");
    }
    // The window's bubbles, once it has that many.
    CChatDlg* WaitForBubbles(int count) {
        CChatDlg* chat = nullptr;
        WaitFor(
            [&] {
                chat = mainview_testing::ChatOf(e2e_testing::kLee);
                return chat && ChatReceiveProbe::BubbleCount(chat) >= count;
            },
            20000);
        // Checked again because the wait may have ended by running out of time; the caller then
        // gets null.
        return chat && ChatReceiveProbe::BubbleCount(chat) >= count ? chat : nullptr;
    }
    std::wstring PictureMarkup() const {
        const std::wstring picture = TempHome::Folder(Cache()) + Utf8ToWide(kStickerFile);
        return std::wstring(MakeStickerMarkup(picture.c_str()).GetString());
    }

    CString m_savedFolder = theApp.m_strUserStickerFolder, m_savedTemp = theApp.m_strUserStickerTempFolder;
};

TEST_F(ReceivedStickerEndToEnd, AStickerFetchedInAnEarlierRunShowsFromItsOneCachedFile) {
    const fs::path served = fs::path(server.DataFolder()) / "files" / "message" / kStickerFile;
    ASSERT_TRUE(fs::is_regular_file(served));
    struct Case {
        const char* label;
        bool whole;  // else empty, as a broken transfer of an older version left it
        int asks;
    };
    const Case cases[] = {
        {"the earlier run's copy is whole: it is used as it is", true, 0},
        {"the earlier run's copy is empty: it is fetched again under its own name", false, 1},
    };
    // Both cases use the same chat window, which keeps its bubbles, so the count runs on: the
    // first case waits for 1 and reads item 0, the second waits for 2 and reads item 1.
    int bubbles = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // What the earlier run left: the cache's file under its own name, and nothing in this run's memory.
        fs::remove_all(Cache());
        fs::create_directories(Cache());
        if (c.whole)
            fs::copy_file(served, Cache() / kStickerFile);
        else
            vorbel_test::WriteAll(Cache() / kStickerFile, "");
        g_asks = 0;
        ReceiveSticker(++bubbles);
        CChatDlg* chat = WaitForBubbles(bubbles);
        ASSERT_TRUE(chat);
        WaitFor([] { return Mngr().IsIdle(); }, 20000);
        EXPECT_EQ(ChatReceiveProbe::List(*chat).GetItem(bubbles - 1)->MessageText(), PictureMarkup());
        EXPECT_EQ(g_asks, c.asks);
        // Exactly one name means the fetch left neither a partial file nor a second copy under
        // another name.
        EXPECT_EQ(CacheFiles(), std::vector<std::string>{kStickerFile});
        EXPECT_TRUE(vorbel_test::ReadAll(Cache() / kStickerFile) == vorbel_test::ReadAll(served))
            << "the cached file is not the served one";
    }
}

TEST_F(ReceivedStickerEndToEnd, TheSameStickerArrivingTwiceBeforeItsFetchEndsIsFetchedOnceAndShownTwice) {
    // Must be set before the first sticker is sent, or its ask could reach the server and finish
    // before the second one arrives.
    g_holdAsks = true;
    ReceiveSticker(1);
    ReceiveSticker(2);
    ASSERT_EQ(server.Control("ACT +821023456789 M:+821012345678:3:T:끝"), "OK");
    // The text follows both stickers on the same line and shows at once: by then both have asked for the picture.
    CChatDlg* chat = WaitForBubbles(1);
    ASSERT_TRUE(chat);
    // Two stickers have arrived but only one ask is held, so the second joined the fetch already
    // under way.
    EXPECT_EQ(g_held.size(), 1u);
    ReleaseAsks();
    ASSERT_TRUE(WaitForBubbles(3));
    WaitFor([] { return Mngr().IsIdle(); }, 20000);
    // The text was shown first and is item 0; the two stickers follow it as items 1 and 2 once the
    // one fetch ends.
    for (int i : {1, 2})
        EXPECT_EQ(ChatReceiveProbe::List(*chat).GetItem(i)->MessageText(), PictureMarkup()) << "bubble " << i;
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{kStickerFile});
}

}  // namespace
