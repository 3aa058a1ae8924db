// The program information window against a scripted download host: the version query it sends and which replies
// show its update button, a window that holds its links and the button, the links and the click that closes it, the
// link colours under the mouse, and the update command up to the download the update dialog starts.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "platform/system/Profile.h"
#include "settings/PCInforDlg.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeDlg.h"
#include "settings/UpgradeMngr.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/stickers/InstalledSkin.h"
#include "tests/stickers/StickerPackageBytes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using mainwnd_testing::FindShown;
using mainwnd_testing::WhenShown;
using testing_support::ClickClient;
using testing_support::Grab;
using testing_support::Mouse;
using testing_support::SaveGrab;
using testing_support::WaitFor;
using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::ScriptedHttpServer;

// Compared whole, query string included: the scripted host uses it to recognise a version query,
// and the update test treats a request for any other target as a download.
const char kQueryTarget[] = "/pcSetupFile.do?method=getClientInfo";

// The pieces are pasted in unescaped, so a caller must percent-encode an address first. The
// version comes last in the body, after 149 characters when the address is empty and force is "N",
// and the cut-short case relies on that.
std::string VersionXml(const std::string& version, const std::string& url = "", const std::string& force = "N") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><url>" + url +
           "</url><description>%EC%83%88+%EB%B2%84%EC%A0%84</description><forceupgrade>" + force +
           "</forceupgrade><version>" + version + "</version></root>";
}

// The download host for one test: the version query (through the update manager's address) and the download
// address (through "stage.ini") both reach a scripted server, whose answers the test sets per path.
class ScriptedDownloadHost {
public:
    // The handler locks because a test may swap the reply while the server is answering.
    explicit ScriptedDownloadHost(const fs::path& folder)
        : m_server([this](const HttpExchange& exchange) {
              std::lock_guard<std::mutex> lock(m_lock);
              if (exchange.target == kQueryTarget)
                  return HttpReply{m_versionReply, false};
              // Any other path gets a 404, downloads included. The update test counts on this: its
              // download is requested and recorded, then fails, and nothing gets installed.
              return HttpReply{ScriptedHttpServer::Response(404, ""), false};
          }) {
        const fs::path stage = folder / "stage.ini";
        // Both entries name the scripted server, so an address built from either one stays on this
        // machine.
        vorbel_test::WriteAll(stage,
                              "[HOST]\ndownload=" + m_server.BaseUrl() + "\nbridge=" + m_server.BaseUrl() + "\n");
        LoadServiceHosts(Utf8ToWide(stage.string()).c_str());
        // The update manager is a singleton, so an override left behind by an earlier test would
        // send the query past kQueryTarget.
        CUpgradeMngr::GetInstance()->m_strQueryUrlOverride.Empty();
    }
    // The hosts are loaded again without the test's "stage.ini", because the addresses in it name
    // a server that ends with this object.
    ~ScriptedDownloadHost() { LoadServiceHosts(L""); }

    // Takes a complete raw response, status line and headers included, which lets a test cut or
    // damage it at will. Set it before the window is created, since the window sends its query as
    // it opens.
    void SetVersionReply(std::string reply) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_versionReply = std::move(reply);
    }
    ScriptedHttpServer& Server() { return m_server; }
    std::string Base() const { return m_server.BaseUrl(); }
    // The targets of every request so far.
    std::vector<std::string> Targets() {
        std::vector<std::string> targets;
        for (const HttpExchange& e : m_server.Exchanges())
            targets.push_back(e.target);
        return targets;
    }

private:
    // The server is declared last on purpose. Its handler uses the lock and the reply, so both
    // must exist before it starts and must outlive it when members are destroyed in reverse order.
    std::mutex m_lock;
    std::string m_versionReply = ScriptedHttpServer::Response(404, "");
    ScriptedHttpServer m_server;
};

// Holds the window under test together with the program-wide state it reads: folders, settings,
// service hosts and install root. SetUp points these at the test's own places and TearDown puts
// them back, because other tests in the process share them.
class PCInforDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        m_savedBin = theApp.m_strBinFolder;
        m_savedTemp = theApp.m_strTempFolder;
        // The real Bin folder is used because the notices link opens the License.txt in it.
        theApp.m_strBinFolder = CString(VORBEL_INSTALL_ROOT) + L"Bin/";
        fs::create_directories(m_home.Root() / "Temp");
        theApp.m_strTempFolder = TempHome::Folder(m_home.Root() / "Temp").c_str();
        GetAppConfig().Clear();
        // An install folder of the test's own, laid down by an install, which an update may replace.
        fs::create_directories(m_home.Root() / "install");
        // The program file is written first, so it is already in the folder when the manifest is
        // made.
        vorbel_test::WriteAll(m_home.Root() / "install" / "vorbel", "old program");
        ASSERT_TRUE(WriteInstallManifest((m_home.Root() / "install").wstring()));
        // Without this an accepted update would aim at an install folder that does not belong to
        // the test.
        CUpgradeDlg::s_strInstallRoot = TempHome::Folder(m_home.Root() / "install").c_str();
    }
    void TearDown() override {
        CUpgradeDlg::s_strInstallRoot.Empty();
        // The window goes before the settings and folders are restored, so it never lives on with
        // values that are not the test's. Resetting an empty pointer does nothing, so tests may
        // close the window themselves.
        m_dlg.reset();
        GetAppConfig().Clear();
        theApp.m_strBinFolder = m_savedBin;
        theApp.m_strTempFolder = m_savedTemp;
    }

    // The window made modeless and shown; returns once its version query has been answered and handled.
    CPCInforDlg& Open() {
        m_dlg = std::make_unique<CPCInforDlg>();
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the window.
        EXPECT_TRUE(m_dlg->Create(CPCInforDlg::IDD, nullptr));
        m_dlg->ShowWindow(SW_SHOW);
        EXPECT_TRUE(WaitFor([&] { return m_dlg->GetRunningCount() == 0; })) << "the version query never ended";
        // The running count falling to zero only says that the query ended; pumping lets messages
        // still queued be handled before a test looks at the button or the text.
        testing_support::Pump();
        return *m_dlg;
    }
    bool ButtonShown() const { return m_dlg->m_btnUpdate.IsWindowVisible() != FALSE; }
    CPoint Centre(int link) const { return m_dlg->m_rcLinks[link].CenterPoint(); }
    // True when the intersection equals the inner rectangle. With an outer of (0,0,100,100), an
    // inner of (90,10,110,20) leaves (90,10,100,20), which differs, so it is not held. An empty
    // inner rectangle is never held, as it has no intersection.
    static bool Holds(const CRect& outer, const CRect& inner) {
        CRect common;
        return common.IntersectRect(&outer, &inner) && common == inner;
    }

    // The order matters: the host writes its "stage.ini" into the home folder while it is
    // constructed, so the home must come first and is removed last.
    TempHome m_home;
    InstalledSkin m_skin;
    ScriptedDownloadHost m_host{m_home.Root()};
    std::unique_ptr<CPCInforDlg> m_dlg;
    CString m_savedBin;
    CString m_savedTemp;
};

// Opens one window per scripted reply and compares button, state and text. The client counts as
// 1,0,1,245, and parts are compared from the left: 1,0,0,999 is older because its third part
// already decides, and 1,1,0,0 is newer because its second part does. A reply that cannot be used
// must end as a failed check, not as "up to date".
TEST_F(PCInforDlgTest, VersionQuery_ShowsTheUpdateButtonOnlyForAComplete200ReplyNamingANewerVersion) {
    using S = CPCInforDlg::CheckState;
    struct Case {
        const char* name;
        std::string reply;
        bool shown;
        S state;  // what the window says the check found
    };
    // The cut-short reply keeps 150 bytes of the whole response. With the status line in front,
    // that ends before the version element's text, so no version can be read from it.
    const Case cases[] = {
        {"newer", ScriptedHttpServer::Response(200, VersionXml("1,0,1,246")), true, S::CHECK_NEWER},
        {"the client's own", ScriptedHttpServer::Response(200, VersionXml("1,0,1,245")), false, S::CHECK_UP_TO_DATE},
        {"older", ScriptedHttpServer::Response(200, VersionXml("1,0,0,999")), false, S::CHECK_UP_TO_DATE},
        {"newer, gzip",
         ScriptedHttpServer::Response(200, vorbel_test::Gzip(VersionXml("1,1,0,0")), {"Content-Encoding: gzip"}), true,
         S::CHECK_NEWER},
        {"newer, with blanks around it", ScriptedHttpServer::Response(200, VersionXml("\n    1,0,1,246 \n")), true,
         S::CHECK_NEWER},
        {"not XML", ScriptedHttpServer::Response(200, "<html><body>1,9,9,999</body>"), false, S::CHECK_FAILED},
        {"newer, but status 404", ScriptedHttpServer::Response(404, VersionXml("1,0,1,246")), false, S::CHECK_FAILED},
        {"newer, cut short", ScriptedHttpServer::Response(200, VersionXml("1,0,1,246")).substr(0, 150), false,
         S::CHECK_FAILED},
        {"empty", ScriptedHttpServer::Response(200, ""), false, S::CHECK_FAILED},
    };
    // Indexed by CheckState, so the order must follow the enum's values. The first text belongs to
    // a check still under way, which no case expects once Open has returned.
    const std::wstring texts[] = {L"최신 버전을 확인하고 있습니다.", L"최신 버전을 사용하고 있습니다.",
                                  L"새 버전(1.0.1.246)이 있습니다.", L"최신 버전을 확인하지 못했습니다."};
    for (const Case& c : cases) {
        m_host.SetVersionReply(c.reply);
        Open();
        EXPECT_EQ(ButtonShown(), c.shown) << c.name;
        EXPECT_EQ(m_dlg->GetCheckState(), c.state) << c.name;
        if (c.state != S::CHECK_NEWER || c.reply.find("1,0,1,246") != std::string::npos)
            EXPECT_EQ(m_dlg->GetCheckText().str(), texts[c.state]) << c.name;
        m_dlg.reset();
    }

    const std::vector<HttpExchange> sent = m_host.Server().Exchanges();
    // One request per window opened, so a failed check is not repeated by itself. It is fatal
    // because the lines below read the first entry.
    ASSERT_EQ(sent.size(), std::size(cases));
    EXPECT_EQ(sent[0].requestLine, std::string("GET ") + kQueryTarget + " HTTP/1.1");
    EXPECT_EQ(sent[0].Header("Accept-Encoding"), "gzip") << "only the encoding the reply can be inflated from";
    EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

// The override has to be set before Open, which sends the query. The scripted host answers this
// path with 404, which does not matter here: only the requested target is checked, and that it is
// the only one.
TEST_F(PCInforDlgTest, VersionQuery_GoesToTheUpdateManagersOverride) {
    CUpgradeMngr::GetInstance()->m_strQueryUrlOverride = Utf8ToWide(m_host.Base() + "/other/query?x=1").c_str();
    Open();
    CUpgradeMngr::GetInstance()->m_strQueryUrlOverride.Empty();
    EXPECT_EQ(m_host.Targets(), std::vector<std::string>{"/other/query?x=1"});
}

TEST_F(PCInforDlgTest, WindowHoldsItsLinksAndTheUpdateButtonBelowThemWhenOffered) {
    for (const bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        m_host.SetVersionReply(ScriptedHttpServer::Response(200, VersionXml(offered ? "1,0,1,246" : "1,0,1,245")));
        CPCInforDlg& dlg = Open();
        ASSERT_EQ(ButtonShown(), offered);

        CRect client, window;
        dlg.GetClientRect(&client);
        dlg.GetWindowRect(&window);
        // Zeroed first, so a window that ignores the message leaves zeros and fails the size
        // comparison. Equal minimum and maximum mean that the window cannot be resized.
        MINMAXINFO limits{};
        dlg.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(window.Size(), CSize(limits.ptMinTrackSize.x, limits.ptMinTrackSize.y)) << "the size it keeps";
        EXPECT_EQ(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
        EXPECT_EQ(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);

        int previousBottom = 0;
        for (int i = 0; i < CPCInforDlg::LINK_COUNT; ++i) {
            const CRect& link = dlg.m_rcLinks[i];
            SCOPED_TRACE(i);
            EXPECT_FALSE(link.IsRectEmpty());
            EXPECT_GE(link.top, previousBottom) << "links follow each other without overlapping";
            // A centred link has equal margins, so left plus right equals the client width. In a
            // width of 300, a link from 100 to 199 gives 299; the tolerance of 2 allows for
            // rounding, or a centre one pixel off.
            EXPECT_NEAR(link.left + link.right, client.Width(), 2) << "centred";
            EXPECT_TRUE(Holds(client, link)) << "wholly inside the window";
            previousBottom = link.bottom;
        }
        // The underline is drawn below the link's rectangle, so three more rows are added, the
        // same three that the colour test scans.
        EXPECT_LT(previousBottom + 3, client.bottom - 1) << "the last underline clears the border";

        const QImage shot = Grab(dlg.m_hWnd);
        SaveGrab(shot, offered ? "pcinfor-update-offered" : "pcinfor-no-update");
        if (offered) {
            CRect button;
            dlg.m_btnUpdate.GetWindowRect(&button);
            // The button's rectangle arrives in screen coordinates, while the links and the client
            // area are in client coordinates.
            dlg.ScreenToClient(&button);
            EXPECT_GT(button.top, previousBottom) << "the button lies below the last link";
            EXPECT_TRUE(Holds(client, button)) << "the button is wholly inside";
            EXPECT_LT(button.bottom, client.bottom - 1) << "and clear of the border";
            // The button's picture is drawn where it is: not the window's white background.
            EXPECT_NE(testing_support::RgbAt(shot, button.CenterPoint().x, button.bottom - 3), 0xFFFFFFu);
        }
        m_dlg.reset();
    }
}

// Catches the addresses the desktop would be asked to open.
class OpenedAddresses {
public:
    OpenedAddresses() {
        // The browser is never shown. It serves as a ready-made QObject whose anchorClicked signal
        // takes a QUrl: Qt calls that signal by name as the URL handler, and the connected lambda
        // records the address.
        QObject::connect(&m_receiver, &QTextBrowser::anchorClicked,
                         [this](const QUrl& url) { m_opened.push_back(url.toString().toStdString()); });
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_receiver, "anchorClicked");
    }
    ~OpenedAddresses() {
        // URL handlers are registered for the whole process, so they must go before the receiver
        // does.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Empties the list as it returns it, so each check sees only what was opened since the
    // previous one.
    std::vector<std::string> Take() { return std::exchange(m_opened, {}); }

private:
    QTextBrowser m_receiver;
    std::vector<std::string> m_opened;
};

TEST_F(PCInforDlgTest, LinksOpenTheirPagesAndTheNoticesFileWhileAClickElsewhereEndsTheWindow) {
    OpenedAddresses opened;
    CPCInforDlg& dlg = Open();
    const std::string notices =
        QUrl::fromLocalFile(QString::fromStdWString(theApp.m_strBinFolder.GetString() + std::wstring(L"License.txt")))
            .toString()
            .toStdString();
    // The handler records the address without opening it, so a missing file would otherwise go
    // unnoticed.
    ASSERT_TRUE(fs::exists(fs::path(theApp.m_strBinFolder.GetString()) / "License.txt")) << "the notices ship";
    struct Case {
        int link;
        std::string opened;
    };
    const Case cases[] = {
        {CPCInforDlg::LINK_TERMS, m_host.Base() + "/?id=36"},
        {CPCInforDlg::LINK_PRIVACY, m_host.Base() + "/?id=37"},
        {CPCInforDlg::LINK_NOTICES, notices},
    };
    for (const Case& c : cases) {
        ClickClient(dlg.m_hWnd, Centre(c.link));
        EXPECT_EQ(opened.Take(), std::vector<std::string>{c.opened}) << c.link;
        EXPECT_TRUE(dlg.IsWindowVisible()) << "a link keeps the window open";
    }
    // The modeless window must be gone first, or the search for a shown CPCInforDlg below could
    // find it instead of the modal one.
    m_dlg.reset();

    // A click beside the links ends a modal run as OK.
    CPCInforDlg modal;
    // Armed before RunModal, which does not return until the click has ended it.
    auto click = WhenShown<CPCInforDlg>([](CPCInforDlg* shown) { ClickClient(shown->m_hWnd, CPoint(8, 8)); });
    EXPECT_EQ(modal.RunModal(), IDOK);
    EXPECT_TRUE(opened.Take().empty());
}

TEST_F(PCInforDlgTest, TheLinkUnderTheMouseTurnsRedAndBlueAgainWhenItLeaves) {
    CPCInforDlg& dlg = Open();
    const CRect link = dlg.m_rcLinks[CPCInforDlg::LINK_PRIVACY];
    // Counts the pixels of the link and its underline (just below it) that are mostly red and mostly blue.
    auto inks = [&] {
        const QImage shot = Grab(dlg.m_hWnd);
        int red = 0, blue = 0;
        for (int y = link.top; y < link.bottom + 3; ++y) {
            for (int x = link.left; x < link.right; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // White fails the green and blue limits and so counts as neither colour; pale edge
                // pixels of smoothed text drop out in the same way.
                red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
                blue += c.blue() > 180 && c.red() < 100;
            }
        }
        return std::make_pair(red, blue);
    };
    auto moveTo = [&](CPoint point) {
        // Mouse takes screen coordinates. The pump afterwards lets the repaint happen before the
        // next grab.
        dlg.ClientToScreen(&point);
        Mouse(dlg.m_hWnd, QEvent::MouseMove, point);
        testing_support::Pump();
    };

    const auto resting = inks();
    EXPECT_EQ(resting.first, 0);
    EXPECT_GT(resting.second, 0);
    moveTo(link.CenterPoint());
    EXPECT_EQ(dlg.m_bLinkHover[CPCInforDlg::LINK_PRIVACY], 1);
    const auto hovered = inks();
    SaveGrab(Grab(dlg.m_hWnd), "pcinfor-link-hover");
    EXPECT_GT(hovered.first, 0);
    // No blue may remain, so the text and its underline have to change colour together.
    EXPECT_EQ(hovered.second, 0);
    moveTo(CPoint(8, 8));
    EXPECT_EQ(inks(), resting);

    // Leaving straight out of the window, where the window hears no more moves, turns it blue again too.
    moveTo(link.CenterPoint());
    ASSERT_EQ(dlg.m_bLinkHover[CPCInforDlg::LINK_PRIVACY], 1);
    CRect window;
    dlg.GetWindowRect(&window);
    Mouse(dlg.m_hWnd, QEvent::MouseMove, CPoint(window.right + 40, window.bottom + 40));
    // Waits on the hover flag, as no move inside the window follows that could clear it at once.
    EXPECT_TRUE(WaitFor([&] { return dlg.m_bLinkHover[CPCInforDlg::LINK_PRIVACY] == 0; }, 2000));
    testing_support::Pump();
    EXPECT_EQ(inks(), resting);
}

// Runs the whole update for each case. A timer plays the person, since RunModal holds this
// function until the window ends; what it sees on the way is judged afterwards.
TEST_F(PCInforDlgTest, UpdateCommand_AskedFirstThenHidesTheProgramClosesItsDialogsAndDownloadsFromTheRightAddress) {
    struct Case {
        const char* name;
        bool accepted;
        std::string replyUrl;    // percent-encoded in the reply
        std::string upgradeUrl;  // the "UpgradeUrl" setting; empty: none
        std::string downloaded;  // the target the download asks for; empty: none
    };
    const std::string base = m_host.Base();
    const Case cases[] = {
        {"declined", false, "", "", ""},
        {"no address in the reply", true, "", "", "/pcSetupFile.do?method=download"},
        {"no address in the reply, one in the settings", true, "", base + "/mirror/setup", "/mirror/setup"},
        {"the reply's address", true, base + "/from/reply?v=2", "", "/from/reply?v=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetAppConfig().Clear();
        if (!c.upgradeUrl.empty())
            GetAppConfig().SetValue(L"UpgradeUrl", Utf8ToWide(c.upgradeUrl).c_str());
        std::string encoded;
        // Only the two characters that need it here are encoded: "/from/reply?v=2" is sent as
        // "/from/reply%3Fv%3D2" and must be requested in its decoded form.
        for (char ch : c.replyUrl)
            encoded += ch == '?' ? std::string("%3F") : ch == '=' ? std::string("%3D") : std::string(1, ch);
        m_host.SetVersionReply(ScriptedHttpServer::Response(200, VersionXml("1,0,1,246", encoded)));
        // The server keeps its requests across cases, so only those after this mark belong to this
        // one.
        const std::size_t before = m_host.Targets().size();

        ui_testing::RecorderWnd frame;
        ASSERT_TRUE(frame.CreateTopLevel(CRect(0, 0, 200, 200)));
        ui_testing::MainWindowScope mainWindow(&frame);
        // Where the program notes its main window for the update's end.
        CString handle;
        handle.Format(L"%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(frame.m_hWnd)));
        platform::WriteProfileString(L"Setting", L"HWND", handle);
        // Another open dialog, which an accepted update closes with everything else.
        auto other = std::make_unique<CPCInforDlg>();
        ASSERT_TRUE(other->Create(CPCInforDlg::IDD, nullptr));
        // Kept apart from the object, so that the window can still be asked for after the update
        // has closed it.
        const HWND otherHandle = other->m_hWnd;

        CPCInforDlg dlg;
        CString asked;
        // The first two start at the values that fail, so an update dialog that never appears
        // cannot pass the checks on them.
        bool frameShownAtUpdate = true, otherOpenAtUpdate = true, sawUpdateDialog = false;
        // Each tick takes at most one step, and a declined question goes straight from CONFIRM to
        // DONE.
        enum { OFFER, CONFIRM, UPDATE, DONE } step = OFFER;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (step == OFFER) {
                CPCInforDlg* shown = FindShown<CPCInforDlg>(other.get());
                if (shown && shown->m_btnUpdate.IsWindowVisible()) {
                    // Posted, not sent: the command opens a modal question, and sending would hold
                    // this callback inside it before the step could advance.
                    shown->PostMessage(WM_COMMAND, CPCInforDlg::kUpdateButtonId, 0);
                    step = CONFIRM;
                }
            } else if (step == CONFIRM) {
                if (CInforDlg* box = FindShown<CInforDlg>()) {
                    asked = box->m_strText;
                    SaveGrab(Grab(box->m_hWnd), "pcinfor-confirm");
                    box->SendMessage(WM_COMMAND, c.accepted ? IDOK : IDCANCEL, 0);
                    if (!c.accepted) {
                        // Declining leaves the information window open, so it is cancelled here to
                        // let RunModal return.
                        dlg.PostMessage(WM_COMMAND, IDCANCEL, 0);
                        step = DONE;
                    } else {
                        step = UPDATE;
                    }
                }
            } else if (step == UPDATE) {
                if (CUpgradeDlg* update = FindShown<CUpgradeDlg>()) {
                    sawUpdateDialog = true;
                    SaveGrab(Grab(update->m_hWnd), "pcinfor-update-dialog");
                    frameShownAtUpdate = frame.IsWindowVisible() != FALSE;
                    otherOpenAtUpdate = ::IsWindow(otherHandle) != FALSE;
                    update->PostMessage(WM_COMMAND, IDOK, 0);
                    step = DONE;
                }
            } else if (CInforDlg* notice = FindShown<CInforDlg>()) {
                // After the last step, any notice that follows, such as one about the failed
                // download, is accepted so that it does not wait for a person.
                notice->SendMessage(WM_COMMAND, IDOK, 0);
            }
        });
        driver.start(10);
        dlg.RunModal();
        driver.stop();

        EXPECT_EQ(asked, L"실행 중 인 보벨을 종료하고 업그레이드를 진행하시겠습니까?");
        std::vector<std::string> downloads;
        const std::vector<std::string> targets = m_host.Targets();
        for (std::size_t i = before; i < targets.size(); ++i) {
            // Both information windows send a version query of their own, so those are left out
            // and only downloads remain.
            if (targets[i] != kQueryTarget)
                downloads.push_back(targets[i]);
        }
        if (c.accepted) {
            EXPECT_TRUE(sawUpdateDialog);
            EXPECT_FALSE(frameShownAtUpdate) << "the main window is hidden while the update runs";
            EXPECT_FALSE(otherOpenAtUpdate) << "every open dialog is closed";
            EXPECT_TRUE(WaitFor([&] { return frame.Count(UWM_TRAY_HIDE) == 1; }, 2000)) << "the tray icon is hidden";
            EXPECT_EQ(downloads, std::vector<std::string>{c.downloaded});
            EXPECT_TRUE(frame.IsWindowVisible()) << "a failed update brings the main window back";
        } else {
            testing_support::Pump();
            EXPECT_TRUE(::IsWindow(otherHandle));
            EXPECT_TRUE(frame.IsWindowVisible());
            EXPECT_EQ(frame.Count(UWM_TRAY_HIDE), 0);
            EXPECT_TRUE(downloads.empty());
        }
        // Neither the server's address nor the built-in one is written down as a setting.
        EXPECT_EQ(GetAppConfig().GetValue(L"UpgradeUrl", L""), CString(Utf8ToWide(c.upgradeUrl).c_str()));
        other.reset();
    }
}

TEST_F(PCInforDlgTest, UpdateCommand_WhileAnotherUpdateRunsBringsThatOneForwardAndStartsNoSecond) {
    m_host.SetVersionReply(ScriptedHttpServer::Response(200, VersionXml("1,0,1,246")));
    // The update the start-up check opened, still waiting for the person.
    CUpgradeDlg running(Utf8ToWide(m_host.Base() + "/setup"), L"", L"N");
    // Created modeless, so the test carries on while this update stays the active one.
    ASSERT_TRUE(running.Create(CUpgradeDlg::IDD, nullptr));
    ASSERT_EQ(CUpgradeDlg::Active(), &running);

    ui_testing::RecorderWnd frame;
    ASSERT_TRUE(frame.CreateTopLevel(CRect(0, 0, 200, 200)));
    ui_testing::MainWindowScope mainWindow(&frame);
    CString handle;
    handle.Format(L"%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(frame.m_hWnd)));
    platform::WriteProfileString(L"Setting", L"HWND", handle);

    // Whatever comes up is counted and sent away, so that a second update cannot block the test.
    int questions = 0, secondUpdates = 0;
    QTimer watcher;
    // The timer also fires inside a modal run, so an unwanted dialog is counted and dismissed
    // instead of holding up the command sent below.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (CInforDlg* box = FindShown<CInforDlg>()) {
            ++questions;
            box->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
        if (CUpgradeDlg* second = FindShown<CUpgradeDlg>(&running)) {
            ++secondUpdates;
            second->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    });
    watcher.start(10);

    CPCInforDlg& info = Open();
    ASSERT_TRUE(ButtonShown());
    // Sent rather than posted: when it returns, a question it raised would already have been
    // counted.
    info.SendMessage(WM_COMMAND, CPCInforDlg::kUpdateButtonId, 0);
    // The start-up check answered again meanwhile opens nothing either.
    CUpgradeMngr& manager = *CUpgradeMngr::GetInstance();
    // Points the manager's own check at the path that offers the newer version, so it has a reason
    // to open an update.
    manager.m_strQueryUrlOverride = Utf8ToWide(m_host.Base() + kQueryTarget).c_str();
    manager.RequestVersionInfo();
    EXPECT_TRUE(WaitFor([&] { return manager.GetRunningCount() == 0; }, 60000));
    // Handles what the finished check left in the queue while the watcher is still running to
    // count it.
    testing_support::Pump();
    manager.m_strQueryUrlOverride.Empty();
    watcher.stop();

    EXPECT_EQ(questions, 0) << "no question about an update that cannot run";
    EXPECT_EQ(secondUpdates, 0);
    EXPECT_TRUE(frame.IsWindowVisible()) << "the program stays as it was";
    EXPECT_TRUE(info.IsWindowVisible());
    EXPECT_FALSE(running.DownloadStarted());
    running.DestroyWindow();
}

}  // namespace
