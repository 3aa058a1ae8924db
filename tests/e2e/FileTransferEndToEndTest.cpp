// Files and pictures between two client engines through vorbel-devserver, as the chat windows move them: the sender
// uploads with file sessions (a picture with its "T_" thumbnail), announces the upload in a file or picture message,
// and the receiver, told by its engine, downloads under the key the message named; the bytes arrive unchanged.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ImageFiles.h"
#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketParsingUtil.h"
#include "messaging/TCPFileSession.h"
#include "tests/messaging/EngineClient.h"
#include "tests/messaging/FileEventRecorder.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::DevServerProcess;
using vorbel_test::EngineClient;
using vorbel_test::FileEventWindow;
using vorbel_test::PumpUntil;

const wchar_t kKim[] = L"+821012345678";
const wchar_t kLee[] = L"+821023456789";

// Repeatable bytes that differ by seed. The i / 7 term keeps the pattern from repeating every 256
// bytes, so a block lost or swapped in transfer would show. With seed 1, byte 0 is 17, byte 1 is
// 148 and byte 7 is (917 + 17 + 1) % 256 = 167.
std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 17 + i / 7) % 256);
    return bytes;
}

// A real picture file, so that its thumbnail can be made as the chat window makes it.
std::string PictureBytes(int seed) {
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    // The seed picks the hue, so the pictures differ: seed 2 gives 94, seed 4 gives 188.
    painter.fillRect(image.rect(), QColor::fromHsv(seed * 47 % 360, 160, 220));
    painter.fillRect(40, 30, 120, 90, Qt::white);
    // Painting has to end before the image is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

// One account's side: its engine, its own folder, and a window that receives its transfers' events; each transfer's
// session is deleted in its completion or error handling, as the chat window does.
struct Side {
    Side(DevServerProcess& server, const std::wstring& id, const std::wstring& name)
        : userId(id), displayName(name), client(server, id, name) {
        std::filesystem::create_directories(folder.Root() / "files");
    }

    // The server record is looked up for each request, so without a KR record in the shared store
    // the host and port stay empty. The request holds a plain pointer to this side's event window,
    // so the side must outlive the session that uses it.
    TCPFileRequest Request(int mode, const std::string& key) {
        const ServerRecord* servers = ServerListStore::GetInstance().Find(L"KR");
        TCPFileRequest request;
        request.mode = mode;
        request.localFolder = TempHome::Folder(folder.Root() / "files");
        request.fileKey = key;
        request.host = servers ? WideToAnsi(servers->msgHost) : std::string();
        request.port = servers ? WideToAnsi(servers->msgPort) : std::string();
        request.dispatcher = &events;
        return request;
    }
    // Runs one transfer to its end; "completed" or the error, and the session's request as it ended.
    std::string Run(const TCPFileRequest& request, TCPFileRequest* ended = nullptr) {
        // Outcomes of an earlier transfer must go, since front() below has to be the result of
        // this one.
        events.events.clear();
        auto session = std::make_unique<TCPFileSession>();
        if (!session->start(request))
            return "not started";
        events.onEnd = [&](TCPFileSession* done) {
            if (done != session.get())
                return;
            // The request is copied first, because the reset below deletes the session that done
            // points to.
            if (ended)
                *ended = done->request();
            session.reset();
        };
        const bool finished = events.WaitForEnd();
        // The handler refers to this call's locals, so it must not stay set after the return. On a
        // timeout the session is still alive and goes with its unique_ptr.
        events.onEnd = nullptr;
        if (!finished)
            return "timeout";
        return events.Outcomes().front();
    }
    std::string NewFileKey() {
        return WideToAnsi(CSocketParsingUtil::MakeMessageId(userId, L"KR", client.e.handler.GetServerTime()));
    }

    // The order matters: the folder is made before the engine and removed after it, and the event
    // window goes first.
    std::wstring userId, displayName;
    TempHome folder;
    EngineClient client;
    FileEventWindow events;
};

// The fields after the header of a recorded file or picture message ("FILE <header> sz,sfn,ct,ofn,ext").
std::vector<std::string> Fields(const std::string& recorded) {
    // The list starts after the second space, so later spaces stay inside a name: "FILE h 1,k,F,my
    // notes,txt" gives 1, k, F, "my notes" and txt. The header must hold no space and the fields
    // no comma. Text without a second space gives an empty list, which the caller's size check
    // catches.
    std::vector<std::string> fields;
    const std::size_t start = recorded.find(' ', recorded.find(' ') + 1);
    if (start == std::string::npos)
        return fields;
    std::string rest = recorded.substr(start + 1);
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
        fields.push_back(rest.substr(0, comma));
    fields.push_back(rest);
    return fields;
}

TEST(FileTransferEndToEnd, FilesAndPicturesGoBothWaysUnchanged) {
    TempHome home;
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    Side kim(server, kKim, L"김민준"), lee(server, kLee, L"이서연");
    ASSERT_TRUE(kim.client.LogIn());
    ASSERT_TRUE(lee.client.LogIn());
    ASSERT_TRUE(kim.client.LoggedIn());
    ASSERT_TRUE(lee.client.LoggedIn());
    const ServerRecord* servers = ServerListStore::GetInstance().Find(L"KR");
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(servers->msgPort, std::to_wstring(server.FilePort())) << "the server list names the file server";

    struct Case {
        Side* from;
        Side* to;
        std::wstring room;  // "" for the one-to-one room of the two
        bool picture;
        std::wstring name;
        std::string bytes;
    };
    // Each side sends once in the one-to-one room and once in the group room, and each sends both
    // a file and a picture. The names bring spaces, brackets and Korean letters, the sizes a
    // single byte and an odd 300001.
    const Case cases[] = {
        {&kim, &lee, L"", false, L"보고서 (최종).pdf", Pattern(300001, 1)},
        {&lee, &kim, L"", true, L"산 정상.png", PictureBytes(2)},
        {&lee, &kim, L"room-demo-1", false, L"notes.txt", Pattern(1, 3)},
        {&kim, &lee, L"room-demo-1", true, L"단체 사진.png", PictureBytes(4)},
    };
    for (const Case& c : cases) {
        const std::string label = WideToUtf8(c.name);
        Side& from = *c.from;
        Side& to = *c.to;
        vorbel_test::WriteAll(from.folder.Root() / "files" / WideToUtf8(c.name), c.bytes);
        const std::string key = from.NewFileKey();
        TCPFileRequest upload = from.Request(TCPFileRequest::kUploadFile, key);
        upload.localFileName = c.name;
        ASSERT_EQ(from.Run(upload), "completed") << label;
        if (c.picture) {
            BYTE* bytes = nullptr;
            DWORD length = 0;
            MakeJpegThumbnailBytes(CString((upload.localFolder + c.name).c_str()), &bytes, &length);
            ASSERT_NE(length, 0u) << label;
            // The thumbnail's key is the picture's key with "T_" in front, so the receiver can
            // derive it from the announced key alone.
            TCPFileRequest thumbnail = from.Request(TCPFileRequest::kUploadMemory, "T_" + key);
            thumbnail.memoryBlock = std::make_shared<std::vector<char>>(bytes, bytes + length);
            thumbnail.size = static_cast<int>(length);
            // The vector holds its own copy, so the array can be freed before the upload runs.
            delete[] bytes;
            ASSERT_EQ(from.Run(thumbnail), "completed") << label;
        }

        // A one-to-one message is addressed to the other account and leaves the own id and name
        // empty; a group message is addressed to the room and carries both. The receiver files a
        // one-to-one message under the sender's id, hence the reversed choice of room further
        // down.
        const std::wstring target = c.room.empty() ? to.userId : c.room;
        const std::wstring ownId = c.room.empty() ? L"" : from.userId;
        const std::wstring ownName = c.room.empty() ? L"" : from.displayName;
        const int size = static_cast<int>(c.bytes.size());
        if (c.picture) {
            ASSERT_TRUE(from.client.e.handler.SendImageMessage(target, static_cast<unsigned>(size), AnsiToWide(key),
                                                               c.name, ownId, ownName));
        } else {
            ASSERT_TRUE(
                from.client.e.handler.SendFileMessage(target, size, c.name, AnsiToWide(key), L'F', ownId, ownName));
        }

        // The receiver takes everything from the message its engine delivered.
        const std::wstring room = c.room.empty() ? from.userId : c.room;
        const std::vector<std::string> fields = Fields(to.client.Await(room, c.picture ? "IMAGE" : "FILE"));
        // A picture message lacks the ct field. Size and key are still the first two and name and
        // extension the last two, so the reads below fit both kinds.
        ASSERT_EQ(fields.size(), c.picture ? 4u : 5u) << label;
        const std::string announcedKey = fields[1];
        EXPECT_EQ(announcedKey, key) << label;
        EXPECT_EQ(fields[0], std::to_string(size)) << label;
        const std::wstring received = Utf8ToWide(fields[fields.size() - 2] + "." + fields.back());
        EXPECT_EQ(received, c.name) << label;

        TCPFileRequest download = to.Request(TCPFileRequest::kDownloadFile, announcedKey);
        const std::wstring folder = download.localFolder;
        // MakeSafeFileName returns a full path, and cutting off the folder leaves the name the
        // request needs. That name may differ from the announced one, so the file is read back
        // under it.
        download.localFileName = MakeSafeFileName(folder, received).substr(folder.size());
        ASSERT_EQ(to.Run(download), "completed") << label;
        EXPECT_EQ(vorbel_test::ReadAll(to.folder.Root() / "files" / WideToUtf8(download.localFileName)), c.bytes)
            << label;
        if (c.picture) {
            TCPFileRequest thumbnail;
            // The session is gone when Run returns, so the downloaded bytes are taken from the
            // copied request.
            ASSERT_EQ(to.Run(to.Request(TCPFileRequest::kDownloadMemory, "T_" + announcedKey), &thumbnail), "completed")
                << label;
            ASSERT_TRUE(thumbnail.memoryBlock) << label;
            QImage image =
                QImage::fromData(reinterpret_cast<const uchar*>(thumbnail.memoryBlock->data()), thumbnail.size, "JPEG");
            // The 320 by 200 picture comes back as a square thumbnail.
            EXPECT_EQ(image.size(), QSize(140, 140)) << label;
        }
    }

    // A file that no message has named stays with its uploader.
    vorbel_test::WriteAll(kim.folder.Root() / "files" / "private.bin", Pattern(5000, 5));
    const std::string unnamed = kim.NewFileKey();
    TCPFileRequest upload = kim.Request(TCPFileRequest::kUploadFile, unnamed);
    upload.localFileName = L"private.bin";
    // The upload has to complete first, or the refusal below could simply mean that the file
    // server has no such file.
    ASSERT_EQ(kim.Run(upload), "completed");
    TCPFileRequest download = lee.Request(TCPFileRequest::kDownloadMemory, unnamed);
    // The key is right and lee is logged in; what is lacking is a message naming the file, so the
    // transfer ends with the server's error.
    EXPECT_EQ(lee.Run(download), "error 6 A:N received from server");
}

}  // namespace
