// The program ended as a desktop ends it (TERM) while work it started is on its way: a version query whose answer
// trickles in one byte at a time, an update download, a sticker fetch, a sticker package being unpacked, the own
// photo's upload, and name lookups that never answer. Each time the program's own start-up runs in a second process
// of this test program, which starts the work through the program's objects; that process must end by itself within
// seconds, with status 0 and no sanitizer report.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/ServerRecord.h"
#include "platform/system/Folders.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeDlg.h"
#include "settings/UpgradeMngr.h"
#include "stickers/StickerMngr.h"
#include "tests/messaging/SlowLookup.h"
#include "tests/stickers/StickerPackageBytes.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace {

namespace fs = std::filesystem;
using testing_support::WaitFor;
using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::ScriptedHttpServer;
using vorbel_test::SlowLookup;

enum class Work { VersionQuery, UpdateDownload, StickerFetch, StickerUnpack, PhotoUpload, NameLookups };

struct Case {
    const char* name;
    Work work;
};

const Case kCases[] = {
    {"VersionQuery", Work::VersionQuery}, {"UpdateDownload", Work::UpdateDownload},
    {"StickerFetch", Work::StickerFetch}, {"StickerUnpack", Work::StickerUnpack},
    {"PhotoUpload", Work::PhotoUpload},   {"NameLookups", Work::NameLookups},
};

// How soon after TERM the program has ended.
constexpr int kEndBoundMs = 15000;

// What the second process prints once its work is on its way.
constexpr char kOnItsWay[] = "VORBEL-WORK-ON-ITS-WAY";
constexpr char kCategory[] = "slowpack";
constexpr char kVersionPath[] = "/pcSetupFile.do?method=getClientInfo";

const Case* FindCase(const std::string& name) {
    for (const Case& c : kCases) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

// ---- The second process ----

std::wstring g_fileHost;
std::wstring g_filePort;

// The server list's answer, at once: the sticker file server is the test's.
bool AnswerFileServer(IServerListListener* listener, const std::wstring& tag, const std::wstring&, int value) {
    ServerRecord record;
    record.scHost = g_fileHost;
    record.scPort = g_filePort;
    listener->OnServerInfo(&record, tag, value);
    return true;
}

// A download of the sticker temporary folder has begun writing its partial file.
bool PartialFileGrows(const std::wstring& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(WideToUtf8(folder), error)) {
        if (entry.path().filename().string().rfind(".vorbel-", 0) == 0 && entry.file_size(error) > 0)
            return true;
    }
    return false;
}

// Starts the work of the case once the main frame is up, and says when it is on its way.
class WorkStarter {
public:
    WorkStarter(const Case& c, const fs::path& root, const SlowLookup* lookup)
        : m_case(c), m_root(root), m_lookup(lookup) {}

    void Step() {
        if (m_told)
            return;
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame || !frame->GetSafeHwnd())
            return;
        if (!m_started) {
            m_started = true;
            Start(*frame);
        }
        if (OnItsWay()) {
            m_told = true;
            std::printf("%s\n", kOnItsWay);
            std::fflush(stdout);
        }
    }

private:
    void Start(CMainFrame& frame) {
        CStickerMngr& stickers = *CStickerMngr::GetInstance();
        switch (m_case.work) {
            case Work::VersionQuery:
            case Work::UpdateDownload:
                break;  // the start-up asked already
            case Work::StickerFetch:
            case Work::NameLookups:
                stickers.RequestStickerDownload(L"(slow)x", L"slow.png", frame.GetSafeHwnd(), nullptr, nullptr);
                break;
            case Work::StickerUnpack: {
                tagStickerCategory category;
                category.categoryname = kCategory;
                stickers.m_categories.push_back(category);
                stickers.RequestStickerList(Utf8ToWide(kCategory));
                break;
            }
            case Work::PhotoUpload: {
                CMyInfo::GetInstance()->OpenUser(L"01012345678");
                const fs::path photo = m_root / "chosen.png";
                QImage picture(300, 200, QImage::Format_RGB32);
                picture.fill(0xFF3080C0);
                picture.save(QString::fromStdString(photo.string()));
                frame.GetMainView().Photos().UploadOwnPhoto(photo.wstring(), g_fileHost, g_filePort);
                break;
            }
        }
    }

    // What the process itself can see of the work; the photo's upload is seen at the server.
    bool OnItsWay() const {
        CStickerMngr& stickers = *CStickerMngr::GetInstance();
        switch (m_case.work) {
            case Work::VersionQuery: {
                const FCHttpRequest* query = CUpgradeMngr::GetInstance()->FindRequest(100);
                return query && query->GetReceivedCount() > 0;
            }
            case Work::UpdateDownload: {
                const CUpgradeDlg* dialog = CUpgradeDlg::Active();
                const FCHttpRequest* download = dialog ? dialog->FindRequest(100) : nullptr;
                return download && download->GetReceivedCount() > 0;
            }
            case Work::StickerFetch:
                return PartialFileGrows(stickers.StickerTempFolder());
            case Work::StickerUnpack:
                return stickers.RunningTransfers() == 0 && stickers.QueuedTransfers() == 0 && !stickers.IsIdle();
            case Work::PhotoUpload:
                return true;
            case Work::NameLookups:
                return m_lookup && m_lookup->Started() >= 2;
        }
        return false;
    }

    const Case& m_case;
    fs::path m_root;
    const SlowLookup* m_lookup;
    bool m_started = false;
    bool m_told = false;
};

// Runs the program as main() does, started by ProgramEnd below; "...Helper" suites are never discovered as tests.
TEST(ProgramEndHelper, Run) {
    const Case* c = FindCase(qEnvironmentVariable("VORBEL_PROGRAM_END").toStdString());
    if (!c)
        GTEST_SKIP() << "run by ProgramEnd only";
    const fs::path root = qEnvironmentVariable("VORBEL_PROGRAM_END_ROOT").toStdString();
    g_fileHost = c->work == Work::NameLookups ? Utf8ToWide(SlowLookup::kHost) : L"127.0.0.1";
    g_filePort = qEnvironmentVariable("VORBEL_PROGRAM_END_FILES").toStdWString();
    platform::SetInstallRoot(Utf8ToWide(VORBEL_INSTALL_ROOT));
    CStickerMngr::s_requestServerInfo = &AnswerFileServer;
    if (c->work == Work::UpdateDownload) {
        // A stand-in install folder that an update may replace.
        fs::create_directories(root / "install" / "Bin");
        ASSERT_TRUE(WriteInstallManifest((root / "install").wstring()));
        CUpgradeDlg::s_strInstallRoot = TempHome::Folder(root / "install").c_str();
    }
    // Held until the process ends: these lookups never answer.
    static SlowLookup* const lookup = c->work == Work::NameLookups ? new SlowLookup : nullptr;
    WorkStarter starter(*c, root, lookup);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { starter.Step(); });
    poll.start(20);
    CVorbelApp::s_startProgram = &CVorbelApp::StartProgram;
    CVorbelApp::s_releaseProgram = &CVorbelApp::ReleaseResources;
    CVorbelApp::s_endProgramWork = &CVorbelApp::EndProgramWork;
    char name[] = "vorbel";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 0);
}

// ---- The test ----

class ProgramEnd : public ::testing::TestWithParam<Case> {};

// A private runtime folder, so the single-instance lock and socket never meet another test's.
fs::path MakeRuntimeFolder(const TempHome& home) {
    const fs::path folder = home.Root() / "runtime";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return folder;
}

// A package whose unpacking takes a while: many files of plain bytes, which compress to little.
const std::string& LargePackage() {
    static const std::string package = [] {
        std::vector<vorbel_test::Entry> entries;
        const std::string data(30000, 'x');
        for (int i = 0; i < 4000; ++i)
            entries.emplace_back("s" + std::to_string(i) + ".png", data);
        return vorbel_test::Gzip(vorbel_test::Tar(entries));
    }();
    return package;
}

// The web host: the version query, the update's package and the sticker list.
HttpReply WebReply(Work work, const HttpExchange& exchange, const std::string& base) {
    // A body announced whole that comes one byte at a time.
    const auto trickled = [](std::size_t size) {
        HttpReply reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n"};
        reply.trickle = std::string(size, '<');
        reply.trickleBytes = 1;
        reply.trickleGapMs = 2;
        return reply;
    };
    if (exchange.target == kVersionPath) {
        if (work == Work::VersionQuery)
            return trickled(100000);
        if (work == Work::UpdateDownload) {
            return HttpReply{ScriptedHttpServer::Response(200, "<root><version>9,0,0,0</version><url>" + base +
                                                                   "/setup</url><description>new</description>"
                                                                   "<forceupgrade>Y</forceupgrade></root>")};
        }
        return HttpReply{ScriptedHttpServer::Response(200, "<root/>")};
    }
    if (exchange.target == "/setup")
        return trickled(100000);
    return HttpReply{
        ScriptedHttpServer::Response(200, std::string("{\"categoryname\":\"") + kCategory +
                                              "\",\"icon\":\"icon.png\",\"stickerfile\":\"slowpack.tgz\","
                                              "\"stickerlist\":[{\"caption\":\"a\",\"filename\":\"s0.png\"}]}")};
}

// The file server: a download that trickles, a package at once, or an upload taken and never finished.
HttpReply FileReply(Work work) {
    if (work == Work::StickerUnpack)
        return HttpReply{"A:f:" + std::to_string(LargePackage().size()) + "\r\n" + LargePackage()};
    if (work == Work::PhotoUpload)
        return HttpReply{"A:s\r\n", true};
    HttpReply reply{"A:f:100000\r\n"};
    reply.trickle = std::string(100000, 'x');
    reply.trickleBytes = 1;
    reply.trickleGapMs = 20;
    return reply;
}

TEST_P(ProgramEnd, EndsByItselfCleanlyAndAtOnceWhileWorkIsOnItsWay) {
    const Case& c = GetParam();
    std::string base;
    ScriptedHttpServer web([&](const HttpExchange& e) { return WebReply(c.work, e, base); });
    base = web.BaseUrl();
    ScriptedHttpServer files([&](const HttpExchange&) { return FileReply(c.work); },
                             ScriptedHttpServer::Requests::Lines);
    TempHome home;
    const fs::path runtime = MakeRuntimeFolder(home);
    const std::string versionHost = c.work == Work::NameLookups
                                        ? "http://" + std::string(SlowLookup::kHost) + ":" + std::to_string(web.Port())
                                        : base;
    fs::create_directories(home.Data() / "Quillfen");
    std::ofstream(home.Data() / "Quillfen" / "stage.ini")
        << "[VER]\nurl=" << versionHost << kVersionPath << "\n[HOST]\nstickerweb=" << base << "\n";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    env.insert(QStringLiteral("VORBEL_PROGRAM_END"), QString::fromUtf8(c.name));
    env.insert(QStringLiteral("VORBEL_PROGRAM_END_ROOT"), QString::fromStdString(home.Root().string()));
    env.insert(QStringLiteral("VORBEL_PROGRAM_END_FILES"), QString::number(files.Port()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProgramEndHelper.Run")});
    ASSERT_TRUE(child.waitForStarted(60000));
    QByteArray output;
    const auto running = [&] {
        output += child.readAll();
        return child.state() != QProcess::NotRunning;
    };
    const auto onItsWay = [&] {
        return c.work == Work::PhotoUpload ? !files.Exchanges().empty() : output.contains(kOnItsWay);
    };
    // A sanitized program starting on a busy machine: minutes at worst, and the wait ends as soon as it has.
    const bool started = WaitFor([&] { return !running() || onItsWay(); }, 180000);
    if (!started || !running()) {
        child.kill();
        child.waitForFinished(60000);
        FAIL() << "the work never got on its way:\n" << output.constData();
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    // The bound is the one the test names, not the least wait of the other waits: the program ends in well under a
    // second, a sanitized build on a loaded two-core machine in a few, and work left to its time-out (half a minute
    // without data, a minute to connect) would take longer than this.
    const bool ended = testing_support::WaitWithinBound([&] { return !running(); }, kEndBoundMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(60000);
    }
    output += child.readAll();
    ASSERT_TRUE(ended) << "still running " << kEndBoundMs / 1000 << " s after TERM:\n" << output.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_FALSE(output.contains("Sanitizer")) << output.constData();
    EXPECT_FALSE(output.contains("runtime error")) << output.constData();
}

INSTANTIATE_TEST_SUITE_P(Work, ProgramEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
