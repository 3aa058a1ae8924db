/*
 * Sends files between two messaging clients in one process, both logged in to a development server
 * started for the test. Window messages drive the login: a finished key exchange triggers a server
 * list request, its answer triggers the own-info request, and the login answer triggers the
 * session state. A second server list request then yields the addresses the transfers use.
 * Uploading a file and announcing it are separate steps, so the test reads the key from the line
 * the server received and has the other client download under that key. Each transfer runs to its
 * end before the next one starts.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/SocketParsingUtil.h"
#include "messaging/TCPFileSession.h"
#include "tests/messaging/FileEventRecorder.h"
#include "tests/messaging/MessageRecorder.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::DevServerProcess;
using vorbel_test::FileEventWindow;
using vorbel_test::MessageRecorder;
using vorbel_test::PumpUntil;

const char kAuth[] = "61C67D8BE1ED8725E472492A4980C16C";  // the demo password's digest

// One client engine: the messaging handler logged in as the main frame drives it, the server addresses it is told,
// a download folder, and a window that receives its file transfers' events.
class Client : public IServerListListener {
public:
    // The callback captures this, so a Client has to stay where it was built. Nothing connects
    // yet; LogIn does that once the window and the credentials are in place.
    explicit Client(const std::wstring& userId) : userId(userId) {
        handler.GetNotifier().frameWnd = window.Handle();
        handler.SetReportWindows(window.Handle(), nullptr);
        handler.SetUserId(userId);
        handler.SetAuthText(kAuth);
        handler.SetClientVersion(L"101245");
        window.onMessage = [this](UINT message, WPARAM wParam) {
            // A wParam of 0 moves nothing on, so a refused login shows up as LogIn running into
            // its time limit.
            if (message == UWM_LOGIN_KEY_EXCHANGED && wParam == 1)
                handler.RequestServerInfo(this, L"", L"KR", 0);
            if (message == UWM_LOGIN_ANSWER && wParam == 1)
                handler.SendSessionState();
        };
    }
    ~Client() { handler.Disconnect(); }

    void OnServerInfo(const ServerRecord* record, const std::wstring&, int) override {
        // The first answer belongs to the login and only leads on to RequestMyInfo; its record is
        // not kept. Later answers fill server, which is why AskForFileServers has to come after
        // LogIn.
        if (!m_loggedIn) {
            m_loggedIn = true;
            handler.RequestMyInfo();
            return;
        }
        if (record)
            server = *record;
        // Set for a null record too: the wait ends, but server keeps its old content, so the test
        // checks that msgPort is not empty.
        m_answered = true;
    }
    bool LogIn(unsigned short port) {
        handler.SetAssignedServer("127.0.0.1", std::to_string(port));
        // True needs both a started connection and a recorded LOGIN_ANSWER 1; the steps in between
        // run from window.onMessage while this waits.
        return handler.Connect() && PumpUntil([&] { return window.Has("LOGIN_ANSWER 1"); }, 10000);
    }
    // Asks the messaging server where the file servers are, as a window does before a transfer.
    bool AskForFileServers() {
        // Cleared first, or the flag left by an earlier answer would end this wait at once.
        m_answered = false;
        return handler.RequestServerInfo(this, L"", L"KR", 0) && PumpUntil([&] { return m_answered; }, 10000);
    }
    // Runs one transfer to its end; the events and the session's request at the end stay readable.
    TCPFileRequest Run(TCPFileRequest request) {
        // The request came in by value, so the caller's copy stays as it was. What the transfer
        // filled in, such as memoryBlock, is found only in the returned request.
        request.dispatcher = &files;
        // The previous transfer's events go, so that Outcomes and Progress speak of this transfer
        // alone.
        files.events.clear();
        auto session = std::make_unique<TCPFileSession>();
        TCPFileRequest result = request;
        files.onEnd = [&](TCPFileSession* ended) {
            if (ended == session.get()) {
                // The request is copied before reset destroys the session it is read from. The
                // comparison above lets only this session's end count.
                result = session->request();
                session.reset();
            }
        };
        if (!session->start(request))
            return result;
        EXPECT_TRUE(files.WaitForEnd()) << request.fileKey;
        // The lambda refers to session and result, which are locals of this call.
        files.onEnd = nullptr;
        return result;
    }
    std::string NewFileKey() {
        // Keys are made like message ids, from the client's number and the handler's server time,
        // then narrowed because fileKey is a byte string.
        return WideToAnsi(CSocketParsingUtil::MakeMessageId(userId, L"KR", handler.GetServerTime()));
    }

    std::wstring userId;
    CSocketMDataHandler handler;
    MessageRecorder window;
    FileEventWindow files;
    ServerRecord server;
    // One folder root per client, so the downloaded 보고서.pdf is not the uploaded file seen again.
    TempHome home;

private:
    bool m_loggedIn = false;
    bool m_answered = false;
};

// The value of one text member of a message body as the server received it.
std::string JsonText(const std::string& line, const std::string& name) {
    // The opening quote is part of the search, so "fn" does not match inside "sfn". With name sfn,
    // the text "sfn":"k1","ext":"pdf" gives k1. Blanks around the colon are not matched, and
    // escapes are not decoded.
    const std::string start = "\"" + name + "\":\"";
    std::size_t from = line.find(start);
    if (from == std::string::npos)
        return std::string();
    from += start.size();
    // Without a closing quote the count becomes huge and substr returns the rest of the line.
    return line.substr(from, line.find('"', from) - from);
}

TEST(EndToEndFileTransfer, TwoClientsSendEachOtherFilesThroughTheDevServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    Client a(L"+821012345678"), b(L"+821023456789");
    ASSERT_TRUE(a.LogIn(server.MessagingPort()));
    ASSERT_TRUE(b.LogIn(server.MessagingPort()));
    ASSERT_TRUE(a.AskForFileServers());
    ASSERT_TRUE(b.AskForFileServers());
    ASSERT_FALSE(a.server.msgPort.empty());
    EXPECT_EQ(a.server.msgPort, std::to_wstring(server.FilePort())) << "the server list names the file server";

    // A uploads a document from a file and tells B about it in a file message.
    std::string document(5000, '\0');
    // 13 shares no factor with 256, so the content runs through all 256 byte values before
    // repeating: index 1 gives 13, index 20 gives 260 % 256 = 4. Zero bytes and line breaks are
    // therefore included, and a step that treated the file as text would show.
    for (std::size_t i = 0; i < document.size(); ++i)
        document[i] = static_cast<char>(i * 13 % 256);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // upload opens it.
    std::ofstream(a.home.Root() / "보고서.pdf", std::ios::binary) << document;
    TCPFileRequest upload;
    upload.mode = TCPFileRequest::kUploadFile;
    upload.localFolder = TempHome::Folder(a.home.Root());
    upload.localFileName = L"보고서.pdf";
    upload.fileKey = a.NewFileKey();
    upload.host = WideToAnsi(a.server.msgHost);
    upload.port = WideToAnsi(a.server.msgPort);
    a.Run(upload);
    ASSERT_EQ(a.files.Outcomes(), (std::vector<std::string>{"completed"}));
    EXPECT_EQ(a.files.Progress(), (std::vector<int>{5000})) << "one chunk from a file";
    ASSERT_TRUE(
        a.handler.SendFileMessage(L"+821023456789", 5000, L"보고서.pdf", AnsiToWide(upload.fileKey), L'F', L"", L""));
    // The first number is the account whose lines are looked at, here A; the prefix after the time
    // limit picks its message to B.
    std::string line = server.Control("WAITLINE +821012345678 60000 M:+821023456789:", 120000);
    ASSERT_EQ(line.rfind("OK M:", 0), 0u) << line;
    const std::string sfn = JsonText(line, "sfn");
    EXPECT_EQ(sfn, upload.fileKey);

    // B fetches it under the key the message named, into a safe name in its own folder.
    TCPFileRequest download;
    download.mode = TCPFileRequest::kDownloadFile;
    download.localFolder = TempHome::Folder(b.home.Root());
    // The message carries the name and the extension apart, as ofn and ext, so they are joined to
    // 보고서.pdf again. The result of MakeSafeFileName starts with the folder, which is cut off
    // because localFileName holds the name alone.
    download.localFileName = MakeSafeFileName(download.localFolder, Utf8ToWide(JsonText(line, "ofn")) + L"." +
                                                                        Utf8ToWide(JsonText(line, "ext")))
                                 .substr(download.localFolder.size());
    download.fileKey = sfn;
    download.host = WideToAnsi(b.server.msgHost);
    download.port = WideToAnsi(b.server.msgPort);
    TCPFileRequest got = b.Run(download);
    ASSERT_EQ(b.files.Outcomes(), (std::vector<std::string>{"completed"}));
    EXPECT_EQ(got.localFileName, L"보고서.pdf");
    EXPECT_EQ(vorbel_test::ReadAll(b.home.Root() / "보고서.pdf"), document);

    // B takes its own profile photo from the profile-file server into memory and sends it to A as a picture.
    TCPFileRequest photo;
    photo.mode = TCPFileRequest::kDownloadMemory;
    // A profile photo is asked for by the user's number with a prefix, not by a generated key, and
    // from prfHost instead of msgHost.
    photo.fileKey = "+821023456789";
    photo.downloadPrefix = "p";
    photo.host = WideToAnsi(b.server.prfHost);
    photo.port = WideToAnsi(b.server.prfPort);
    TCPFileRequest own = b.Run(photo);
    ASSERT_EQ(b.files.Outcomes(), (std::vector<std::string>{"completed"}));
    ASSERT_TRUE(own.memoryBlock);
    TCPFileRequest picture;
    picture.mode = TCPFileRequest::kUploadMemory;
    // The downloaded bytes are the upload's source, so own.memoryBlock can serve as the reference
    // for what A receives.
    picture.memoryBlock = own.memoryBlock;
    picture.size = own.size;
    picture.fileKey = b.NewFileKey();
    picture.host = WideToAnsi(b.server.msgHost);
    picture.port = WideToAnsi(b.server.msgPort);
    b.Run(picture);
    ASSERT_EQ(b.files.Outcomes(), (std::vector<std::string>{"completed"}));
    ASSERT_TRUE(b.handler.SendImageMessage(L"+821012345678", static_cast<unsigned>(picture.size),
                                           AnsiToWide(picture.fileKey), L"사진.png", L"", L""));
    line = server.Control("WAITLINE +821023456789 60000 M:+821012345678:", 120000);
    ASSERT_EQ(line.rfind("OK M:", 0), 0u) << line;

    TCPFileRequest view;
    view.mode = TCPFileRequest::kDownloadMemory;
    // An image message names its key in fileName, where the file message used sfn.
    view.fileKey = JsonText(line, "fileName");
    view.host = WideToAnsi(a.server.msgHost);
    view.port = WideToAnsi(a.server.msgPort);
    TCPFileRequest seen = a.Run(view);
    ASSERT_EQ(a.files.Outcomes(), (std::vector<std::string>{"completed"}));
    ASSERT_TRUE(seen.memoryBlock);
    EXPECT_EQ(*seen.memoryBlock, *own.memoryBlock);
    // An undecodable picture gives a null QImage of size 0 x 0, so the size check catches that as
    // well.
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(seen.memoryBlock->data()), seen.size, "PNG");
    EXPECT_EQ(image.size(), QSize(160, 160));
}

}  // namespace
