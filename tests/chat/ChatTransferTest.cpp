// The file side of a chat window: which files are sent, three transfers at a time per direction, what a file bubble
// shows and carries at every moment of a transfer, the room's announcement of an upload, cancel and retry, and what
// a download may write. Sessions, the server list and the room are fakes the test plays; one test runs real sessions
// to see the window go while they run.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bubbles/BubbleMarkup.h"
#include "chat/BubbleMessage.h"
#include "chat/ChatFileTransfer.h"
#include "chat/TransferLabels.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "core/TextConversions.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/ServerListStore.h"
#include "res/Resource.h"
#include "tests/chat/ChatTransferTesting.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

using testing_support::WaitFor;

namespace {

// The two ids stand for this user and the other side of a one-to-one room. The file keys in these
// tests end in "@KR", the country for which SetFileServer names a server.
const wchar_t kMe[] = L"+821055550001";
const wchar_t kPeer[] = L"+821055550002";
const wchar_t kMyName[] = L"김|민준";  // a '|' of a name must not move the fields after it
// In a transfer text these directions are written as numbers: 1 for an upload and 2 for a
// download, as the expected texts below spell out.
constexpr long kUp = kTransferUpload;
constexpr long kDown = kTransferDownload;

void SetFileServer(const std::wstring& port) {
    std::vector<std::wstring> fields = {L"A", L"!", L"D", L"9", L"KR,MSG_F,127.0.0.1," + port};
    ServerListStore::GetInstance().ParseReply(fields);
}

bool Has(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// The window's paths are wide strings, and std::filesystem gets them as UTF-8 bytes here, so that
// Hangul file names reach the disk unchanged.
std::filesystem::path Fs(const std::wstring& path) {
    return std::filesystem::path(WideToUtf8(path));
}

// Each test gets a fresh data folder, an open room and a chat window on it. A test plays the
// outside world through the probe: AnswerServer lets queued transfers start, and Progress,
// Complete and Fail then drive the session that Session finds by file key. Until the first
// AnswerServer a transfer is merely queued.
struct ChatTransferFixture : ::testing::Test {
    void SetUp() override {
        res::RegisterProgramResources();
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        CMyInfo::GetInstance()->OpenUser(kMe);
        CMyInfo::GetInstance()->SetName(kMyName);
        SetFileServer(L"23021");
        GetRoomRegistry().OpenRoom(kPeer, L"이서연");
        // The window is built on the room, so the room has to be opened in the registry first for
        // FindRoom to find it.
        chat = new CChatDlg(GetRoomRegistry().FindRoom(kPeer), nullptr, kPeer);
        ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
        // The handle is kept apart from the pointer, so that TearDown can ask whether the window
        // still exists without touching the window object. Several tests destroy the window
        // themselves.
        hwnd = chat->m_hWnd;
        probe = std::make_unique<ChatTransferProbe>(chat);
        // The folder ends with its separator: the tests append bare file names to it and compare
        // the results with whole paths.
        folder = TempHome::Folder(home.Data());
    }
    // Takes down in the reverse order of SetUp: the window goes before the room it was built on,
    // and the user is reset last.
    void TearDown() override {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        probe.reset();
        GetRoomRegistry().RemoveRoom(kPeer);
        CMyInfo::GetInstance()->Reset();
    }

    // A file of that many bytes (sparse: nothing is written).
    std::wstring MakeFile(const std::wstring& name, std::uintmax_t size) {
        // Opening the stream empties a file that is already there, so a second call with the same
        // name replaces the content as well as the size. Bytes added by the resize read as zero,
        // which is why such a file named .png holds no picture.
        const std::wstring path = folder + name;
        std::ofstream(Fs(path)).close();
        std::filesystem::resize_file(Fs(path), size);
        return path;
    }
    std::wstring MakePicture(const std::wstring& name) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // QImage picks the format from the extension, so ".png" and ".jpg" names yield real files
        // of those kinds, from which a thumbnail can be made.
        EXPECT_TRUE(picture.save(QString::fromStdWString(folder + name)));
        return folder + name;
    }
    // The file key of the bubble's transfer text.
    std::wstring KeyOf(int serial) { return SplitTransferText(probe->Text(serial)).fileKey; }
    // The transfer ids of the queued uploads, in queue order.
    std::vector<int> QueuedUploads() {
        // The upload records include those already running, not just those waiting for a slot. A
        // record leaves the list when its transfer completes, fails or is cancelled.
        std::vector<int> ids;
        for (const tagChatFileTransfer& record : probe->Uploads())
            ids.push_back(record.transferId);
        return ids;
    }
    // The local file names of the sessions now running. The tests compare them in the order the
    // sessions started, so a newly filled slot shows up as a name at the end.
    std::vector<std::wstring> RunningNames() {
        std::vector<std::wstring> names;
        for (FakeFileSession* session : probe->Running())
            names.push_back(session->started.localFileName);
        return names;
    }
    // A received file's bubble as the media handlers leave it.
    int AddReceivedBubble(const tagChatTransferText& received) {
        // The main text and the label are placeholders, which lets a test see whether a transfer
        // replaced them or left them alone.
        tagBubbleMessage bubble;
        bubble.contentType = received.contentType;
        bubble.newSerial = 1;
        bubble.mainText = L"<img src=\"\" width=\"70\" height=\"70\"/>";
        bubble.lowerLine = L"<label name=\"x\" size=\" (1 KB)\"/>";
        bubble.senderId = kPeer;
        // AddBubble hands out the serial under which the transfer text is then stored, so it has
        // to come first.
        const int serial = chat->AddBubble(bubble);
        chat->StoreTransferText(serial, received);
        return serial;
    }
    // Starts a file download into the temp folder, as a save command does, and lets it run.
    FakeFileSession* Download(int serial, const std::wstring& name, const std::wstring& key, int size, int letter) {
        // StartDownload queues the record and AnswerServer(0) plays the server list's reply for
        // downloads; uploads are answered with 1. The result is null when no session carries the
        // key. When a key is downloaded twice, the tests count on getting the newer session.
        chat->StartDownload(kDown, letter, folder + name, key, size, serial, 0);
        probe->AnswerServer(0);
        return probe->Session(key);
    }

    TempHome home;
    CChatDlg* chat = nullptr;
    HWND hwnd = nullptr;
    std::unique_ptr<ChatTransferProbe> probe;
    std::wstring folder;
};

// Both edges of the size limit are tried: 0 and 1 byte, then 80 * 1024 * 1024 = 83886080 bytes and
// one more. Files that are refused leave a notice in the list instead of a file bubble.
TEST_F(ChatTransferFixture, SendFilesQueuesReadableFilesUpToEightyMebibytesAndTellsOfTheOthers) {
    const CString minsize = GetLangConfig().GetValue(L"lang.chatdialog.file.minsize", L"");
    const CString maxsize = GetLangConfig().GetValue(L"lang.chatdialog.file.maxsize", L"");
    // An empty language text would be skipped by the loop below, which takes an empty notice for a
    // file bubble, so both texts must have been loaded.
    ASSERT_FALSE(minsize.IsEmpty());
    ASSERT_FALSE(maxsize.IsEmpty());
    const std::wstring zero = MakeFile(L"zero.bin", 0), one = MakeFile(L"one.bin", 1),
                       max = MakeFile(L"max.bin", 83886080), over = MakeFile(L"over.bin", 83886081);
    chat->SendFiles(std::vector<std::wstring>{zero, one, max, over, folder + L"missing.bin"});

    std::vector<std::wstring> notices, queued;
    for (int i = 0; i < probe->List().GetCount(); ++i) {
        if (!probe->List().GetItem(i)->notice.empty())
            notices.push_back(probe->List().GetItem(i)->notice);
    }
    // In list order the notices belong to zero.bin, over.bin and missing.bin. A file that cannot
    // be found is reported with the same text as an empty one.
    EXPECT_EQ(notices, (std::vector<std::wstring>{minsize.str(), maxsize.str(), minsize.str()}));
    for (const tagChatFileTransfer& record : probe->Uploads())
        queued.push_back(record.request.localFileName + L" " + std::to_wstring(record.request.size));
    // The missing and oversized files leave no record behind. The first notice takes number 1 in
    // the list, which is why the two queued files get ids 2 and 3.
    EXPECT_EQ(queued, (std::vector<std::wstring>{L"one.bin 1", L"max.bin 83886080"}));
    // Transfer ids follow the list; one request for the file server serves them all.
    EXPECT_EQ(QueuedUploads(), (std::vector<int>{2, 3}));
    ASSERT_EQ(ChatTransferProbe::State().serverRequests.size(), 1u);
    EXPECT_EQ(ChatTransferProbe::State().serverRequests[0].value, 1);
    EXPECT_TRUE(probe->Running().empty()) << "nothing runs before the server list answers";

    // '|' is an ordinary character of a file name: such a file goes like any other.
    const std::wstring bar = MakeFile(L"a|b.txt", 3);
    struct Walk {
        std::vector<std::wstring> list;
        std::size_t queued;
    };
    const Walk walks[] = {
        {{one}, 1}, {{one, L"", max}, 2},  // an empty path is skipped
        {{}, 0},    {{L"one.bin"}, 0},     // only full paths, whatever the working folder holds
        {{bar}, 1},
    };
    const std::filesystem::path working = std::filesystem::current_path();
    // With the working folder moved here, the bare name "one.bin" would be found if relative paths
    // were opened, so the walk that expects nothing really tests the refusal.
    std::filesystem::current_path(Fs(folder));
    for (const Walk& walk : walks) {
        // No server answer arrives during the walks, so no record leaves the queue and the growth
        // counts exactly what one SendFiles call added.
        const std::size_t before = probe->Uploads().size();
        chat->SendFiles(walk.list);
        EXPECT_EQ(probe->Uploads().size() - before, walk.queued) << walk.list.size();
    }
    // The working folder belongs to the whole process, so it is put back before any check that
    // could end the test early.
    std::filesystem::current_path(working);
    ASSERT_FALSE(probe->Uploads().empty());
    // The walk with the '|' in its file name ran last, so its record is the newest in the queue.
    const tagChatFileTransfer& last = *std::prev(probe->Uploads().end());
    EXPECT_EQ(last.localPath, bar);
    EXPECT_EQ(last.request.size, 3);
}

// A transfer text holds seven fields divided by '|': file key, sender name, path or name,
// extension, size, direction and the letter as a number, where 70 is 'F'. The test follows these
// fields through queueing, starting, failing and completing, because the retry and open buttons
// work from them.
TEST_F(ChatTransferFixture, TheTransferTextFollowsEveryMomentOfAnUploadAndADownload) {
    const std::wstring path = MakeFile(L"보고서.txt", 1);
    chat->SendFiles(path);
    const int up = probe->Serial();
    const std::wstring key = KeyOf(up);
    // The length check keeps substr from starting before the string when a key is too short; such
    // a key is compared whole and fails readably.
    ASSERT_EQ(key.size() > 3 ? key.substr(key.size() - 3) : key, L"@KR");
    // The '|' in the user's name becomes the full-width bar U+FF5C, so the number of fields stays
    // right. The extension field is empty because the full path already carries it.
    const std::wstring queuedText = key + L"|김\uFF5C민준|" + path + L"||1|1|70";
    EXPECT_EQ(probe->Text(up), queuedText);

    // With startSucceeds off, the server's answer arrives but the session refuses to start. The
    // record and its slot must be given up, while the text keeps the path for a retry.
    ChatTransferProbe::State().startSucceeds = false;
    probe->AnswerServer(1);
    EXPECT_EQ(probe->Text(up), queuedText) << "a failed start keeps what a retry needs";
    EXPECT_TRUE(Has(probe->Lower(up), L"file_retry:" + std::to_wstring(up)));
    EXPECT_TRUE(Has(probe->Lower(up), L"file_delete:" + std::to_wstring(up)));
    EXPECT_TRUE(probe->Uploads().empty());
    EXPECT_EQ(probe->Uploading(), 0);
    // Starting has to work again before the download half of the test.
    ChatTransferProbe::State().startSucceeds = true;

    const std::wstring fileKey = L"1700000000_42@KR.f";
    const int down = AddReceivedBubble({fileKey, L"이서연", L"계약서", L"pdf", 5000, kDown, 'F'});
    // As received, the name and the extension are separate fields and the sender is named. Once a
    // target is chosen, the full path replaces the name, and the sender and extension fields
    // become empty.
    EXPECT_EQ(probe->Text(down), fileKey + L"|이서연|계약서|pdf|5000|2|70");
    const std::wstring target = folder + L"계약서.pdf";
    FakeFileSession* first = Download(down, L"계약서.pdf", fileKey, 5000, 'F');
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(probe->Text(down), fileKey + L"||" + target + L"||5000|2|70");
    EXPECT_TRUE(Has(probe->Lower(down), L"<progress"));
    EXPECT_TRUE(Has(probe->Lower(down), L"cancel:" + std::to_wstring(down)));

    probe->Fail(first);
    // The failure leaves the text as it was, so a retry still has the key, the target and the
    // size.
    EXPECT_EQ(probe->Text(down), fileKey + L"||" + target + L"||5000|2|70");
    EXPECT_TRUE(Has(probe->Lower(down), L"file_retry:" + std::to_wstring(down)));
    // A failed download offers no delete button, unlike a failed upload.
    EXPECT_FALSE(Has(probe->Lower(down), L"file_delete:"));
    EXPECT_EQ(probe->Downloading(), 0);

    FakeFileSession* second = Download(down, L"계약서.pdf", fileKey, 5000, 'F');
    // The retry must run in a session of its own, not in the one that failed.
    ASSERT_NE(second, first);
    MakeFile(L"계약서.pdf", 4990);  // what arrived is what the bubble says
    probe->Complete(second);
    EXPECT_EQ(probe->Text(down), L"||" + target + L"||4990|2|70") << "no key: the file is on disk";
    EXPECT_TRUE(probe->Downloads().empty());
}

// Each direction has three slots. A slot set free by any transfer goes to the oldest one still
// waiting, whichever of the running ones ended.
TEST_F(ChatTransferFixture, FiveFilesRunThreeAtATimeAndEachEndStartsTheNextInOrder) {
    std::vector<std::wstring> list;
    for (int i = 1; i <= 5; ++i)
        list.push_back(MakeFile(L"f" + std::to_wstring(i) + L".txt", 10));
    chat->SendFiles(list);
    // The ids are read while all five are still queued, since records vanish from the list as
    // their transfers end.
    const std::vector<int> ids = QueuedUploads();
    ASSERT_EQ(ids.size(), 5u);
    // A file from the user's folders shows as the icon of its type: the list reads no picture from there.
    EXPECT_EQ(probe->Main(ids[0]), L"<img src=\"f1.txt\" width=\"70\" height=\"70\"/>");
    probe->AnswerServer(1);
    EXPECT_EQ(RunningNames(), (std::vector<std::wstring>{L"f1.txt", L"f2.txt", L"f3.txt"}));
    EXPECT_EQ(probe->Uploading(), 3);

    FakeFileSession* f1 = probe->Session(KeyOf(ids[0]));
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->started.host, "127.0.0.1");
    EXPECT_EQ(f1->started.port, "23021");
    struct Step {
        int done, total, percent;
    };
    // The steps run on one bar in turn: 50/200 gives 25, a report of 0 does not move the bar back,
    // 199/200 is 99.5 and is cut to 99, and 300/200 would be 150 but is capped at 100.
    for (const Step& step : {Step{50, 200, 25}, Step{0, 200, 25}, Step{199, 200, 99}, Step{300, 200, 100}}) {
        probe->Progress(f1, step.done, step.total);
        EXPECT_EQ(probe->Progress(ids[0]), step.percent) << step.done << "/" << step.total;
    }

    probe->Complete(f1);
    // The room hears of a file when its upload has completed, so exactly one announcement exists
    // at this point.
    ASSERT_EQ(ChatTransferProbe::State().announced.size(), 1u);
    const ChatTransferProbe::Announcement& told = ChatTransferProbe::State().announced[0];
    EXPECT_EQ(told.letter, L'F');
    EXPECT_EQ(told.room, kPeer);
    EXPECT_EQ(told.name, L"f1.txt");
    EXPECT_EQ(told.fileKey, KeyOf(ids[0]));
    EXPECT_EQ(told.size, 10);
    EXPECT_EQ(told.ownId + told.ownName, L"") << "a one-to-one room names no sender";
    // Ten bytes are about 0.01 KB but show as 0.1 KB, so a file with content does not appear
    // empty. The progress bar has given way to the plain label.
    EXPECT_EQ(probe->Lower(ids[0]), L"<label name=\"f1.txt\" size=\" (0.1 KB)\"/>");
    EXPECT_EQ(RunningNames(), (std::vector<std::wstring>{L"f2.txt", L"f3.txt", L"f4.txt"}));

    // f3 ends before f2, and the free slot goes to f5, the last file waiting. The end of f2 is not
    // waited for.
    probe->Complete(probe->Session(KeyOf(ids[2])));
    EXPECT_EQ(RunningNames(), (std::vector<std::wstring>{L"f2.txt", L"f4.txt", L"f5.txt"}));
    for (int id : {ids[1], ids[3], ids[4]})
        probe->Complete(probe->Session(KeyOf(id)));
    EXPECT_EQ(probe->Uploading(), 0);
    EXPECT_TRUE(probe->Uploads().empty());
    EXPECT_EQ(ChatTransferProbe::State().announced.size(), 5u);
    // A set drops duplicates, so five entries prove five different keys.
    std::set<std::wstring> keys;
    for (int id : ids)
        keys.insert(KeyOf(id));
    EXPECT_EQ(keys.size(), 5u) << "files queued together still get keys of their own";
}

// The thumbnail travels in a session of its own whose key is "T_" plus the picture's key. The
// cases vary which of the two ends first, whether the room is a group, and whether the thumbnail
// fails.
TEST_F(ChatTransferFixture, APictureIsAnnouncedOnlyWhenItAndItsThumbnailHaveBothEnded) {
    struct Case {
        bool thumbnailFirst;
        bool group;
        bool thumbnailFails;  // a failed thumbnail has ended too; the picture goes on without it
    };
    const Case cases[] = {
        {true, false, false}, {false, false, false}, {false, true, false}, {true, false, true}, {false, false, true},
    };
    for (const Case& c : cases) {
        // The fake state outlives a single case, so the announcements are cleared for the count of
        // one below to hold.
        ChatTransferProbe::State().announced.clear();
        probe->SetGroupRoom(c.group);
        // Thumbnail files go to the program's temp folder. It is pointed at the test's own folder
        // and must stay so until the thumbnails are in, since they are made on another thread
        // after SendFiles returns.
        const CString temp = theApp.m_strTempFolder;
        std::filesystem::create_directories(Fs(folder + L"temp"));
        theApp.m_strTempFolder = (folder + L"temp/").c_str();
        chat->SendFiles(MakePicture(L"사진.png"));
        ASSERT_TRUE(WaitFor([&] { return !probe->ThumbnailsPending(); }));
        theApp.m_strTempFolder = temp;
        const int id = probe->Serial();
        // The picture shows as its thumbnail, kept where the list reads pictures.
        const std::wstring main = probe->Main(id);
        const std::size_t thumb = main.find(L".VorbelThumb\"");
        ASSERT_NE(thumb, std::wstring::npos) << WideToUtf8(main);
        // Cuts the path out of the markup: <img src=" is 10 characters long and .VorbelThumb is
        // 12. With the suffix found at position 30, the path is the 32 characters from position
        // 10.
        EXPECT_TRUE(std::filesystem::exists(Fs(main.substr(10, thumb + 12 - 10))));
        probe->AnswerServer(1);
        const std::wstring key = KeyOf(id);
        FakeFileSession* picture = probe->Session(key);
        FakeFileSession* thumbnail = probe->Session(L"T_" + key);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(thumbnail, nullptr);
        // The thumbnail is sent from a block of memory, not from its file, and the announced size
        // has to match that block.
        EXPECT_EQ(thumbnail->started.mode, TCPFileRequest::kUploadMemory);
        ASSERT_TRUE(thumbnail->started.memoryBlock && thumbnail->started.memoryBlock->size() > 2);
        EXPECT_EQ(static_cast<unsigned char>((*thumbnail->started.memoryBlock)[0]), 0xFF) << "a JPEG";
        EXPECT_EQ(thumbnail->started.size, static_cast<int>(thumbnail->started.memoryBlock->size()));
        probe->Progress(thumbnail, 50, 100);
        EXPECT_EQ(probe->Progress(id), 0) << "the thumbnail moves no bar";

        const auto end = [&](FakeFileSession* session) {
            if (session == thumbnail && c.thumbnailFails)
                probe->Fail(session);
            else
                probe->Complete(session);
        };
        // After the first of the two ends, nothing is announced and the slot stays taken: the
        // picture and its thumbnail share one slot until both are done.
        end(c.thumbnailFirst ? thumbnail : picture);
        EXPECT_TRUE(ChatTransferProbe::State().announced.empty());
        EXPECT_EQ(probe->Uploading(), 1);
        end(c.thumbnailFirst ? picture : thumbnail);
        ASSERT_EQ(ChatTransferProbe::State().announced.size(), 1u);
        const ChatTransferProbe::Announcement& told = ChatTransferProbe::State().announced[0];
        EXPECT_EQ(told.letter, L'I');
        EXPECT_EQ(told.fileKey, key);
        EXPECT_EQ(told.name, L"사진.png");
        // In a group the announcement names the sender by id and name. The name goes out with its
        // own '|', unlike in the transfer text, where the bar is replaced.
        EXPECT_EQ(told.ownId, c.group ? kMe : L"");
        EXPECT_EQ(told.ownName, c.group ? kMyName : L"");
        EXPECT_EQ(probe->Uploading(), 0);
        EXPECT_TRUE(probe->Uploads().empty());
    }
}

// A queued picture may not start before its thumbnail has reached the window, but it must not hold
// up the files behind it. SendFiles therefore returns with the thumbnails still pending.
TEST_F(ChatTransferFixture, ThumbnailsAreMadeOffTheWindowsThreadAndTheirUploadsWaitForThem) {
    // Three pictures and a file; the server answers before any thumbnail has reached the window (nothing is pumped
    // in between), so only the file starts at once.
    const std::vector<std::wstring> list = {MakePicture(L"하나.png"), MakePicture(L"둘.jpg"), MakeFile(L"셋.txt", 10),
                                            MakePicture(L"넷.png")};
    const CString temp = theApp.m_strTempFolder;
    std::filesystem::create_directories(Fs(folder + L"temp"));
    theApp.m_strTempFolder = (folder + L"temp/").c_str();
    chat->SendFiles(list);
    // Serial gives the newest bubble and four were just added, so the first picture is three back.
    // The text file is first + 2.
    const int first = probe->Serial() - 3;
    EXPECT_TRUE(probe->ThumbnailsPending());
    probe->AnswerServer(1);
    // The server has answered for all four, yet the pictures wait for their thumbnails, so the
    // third entry of the list overtakes the two before it.
    ASSERT_EQ(RunningNames(), std::vector<std::wstring>{L"셋.txt"});
    for (int id : {first, first + 1, first + 3})
        EXPECT_EQ(SplitTransferText(probe->Text(id)).contentType, 'I');

    // As each thumbnail arrives its picture starts, with the thumbnail's upload beside it, up to three at a time.
    ASSERT_TRUE(WaitFor([&] { return !probe->ThumbnailsPending(); }));
    // The text file and the first two pictures fill the three slots and the last picture waits.
    // The two thumbnail uploads run beside their pictures without taking slots.
    EXPECT_EQ(probe->Uploading(), 3);
    for (int id : {first, first + 1}) {
        ASSERT_NE(probe->Session(L"T_" + KeyOf(id)), nullptr) << id;
        EXPECT_EQ(static_cast<unsigned char>((*probe->Session(L"T_" + KeyOf(id))->started.memoryBlock)[0]), 0xFF);
        EXPECT_NE(probe->Main(id).find(L".VorbelThumb"), std::wstring::npos) << WideToUtf8(probe->Main(id));
    }

    // A window that goes while thumbnails are on their way frees what it was sent (the sanitizer would tell).
    chat->SendFiles(std::vector<std::wstring>{MakePicture(L"다섯.png"), MakePicture(L"여섯.png")});
    ::DestroyWindow(hwnd);
    // Pumping after the window has gone handles whatever the thumbnail work had already posted to
    // it.
    testing_support::Pump();
    theApp.m_strTempFolder = temp;
}

// The extension says picture, but the content cannot be read as one. The bubble's letter is
// already 'F' when SendFiles returns, so the upload has no thumbnail to wait for and the room is
// told of a plain file.
TEST_F(ChatTransferFixture, APictureWhoseThumbnailCannotBeMadeIsSentAsAFile) {
    const std::wstring path = folder + L"깨진.png";
    std::ofstream(Fs(path)) << "not a picture at all";
    chat->SendFiles(path);
    const int id = probe->Serial();
    EXPECT_EQ(SplitTransferText(probe->Text(id)).contentType, 'F');
    probe->AnswerServer(1);
    ASSERT_EQ(ChatTransferProbe::State().sessions.size(), 1u) << "no thumbnail upload";
    probe->Complete(probe->Session(KeyOf(id)));
    ASSERT_EQ(ChatTransferProbe::State().announced.size(), 1u);
    EXPECT_EQ(ChatTransferProbe::State().announced[0].letter, L'F');
}

// Checks a finished download bubble for voice, file, video and picture. The size shown comes from
// the file on disk, except for a voice message, whose size field holds its length in seconds.
TEST_F(ChatTransferFixture, ACompletedDownloadShowsItsLabelTheOpenAndFolderButtonsAndThePicture) {
    // The bubble list reads pictures only from the program's folders: elsewhere a file shows its type's icon (its
    // bare name), and a picture keeps the thumbnail it has.
    enum class Picture { Icon, Kept, File };
    struct Case {
        // Stored as a number at the end of the transfer text: 'A' is 65, 'F' 70, 'I' 73 and 'V'
        // 86.
        int letter;
        const wchar_t* extension;
        int size;  // seconds for a voice message
        std::uintmax_t onDisk;
        const wchar_t* label;
        long textSize;
        Picture picture;
        bool pictureFolder;  // the download folder is one the list reads pictures from
    };
    // A voice message of 125 seconds is 2 * 60 + 5 and shows as 02:05; 3725 is 3600 + 2 * 60 + 5
    // and gains an hour part. The pdf was announced with 5000 bytes, but the 2048 on disk give 2.0
    // KB. The video keeps its thumbnail even in a picture folder, while an image there is shown
    // from its file.
    const Case cases[] = {
        {'A', L"wav", 125, 10, L"02:05", 125, Picture::Icon, false},
        {'A', L"wav", 3725, 10, L"01:02:05", 3725, Picture::Icon, false},
        {'F', L"pdf", 5000, 2048, L"2.0 KB", 2048, Picture::Icon, false},
        {'V', L"mp4", 9000, 3072, L"3.0 KB", 3072, Picture::Kept, true},
        {'I', L"png", 500, 400, L"0.4 KB", 400, Picture::Kept, false},
        {'I', L"png", 500, 400, L"0.4 KB", 400, Picture::File, true},
    };
    // Keeps the usual folders, so that a case without a picture folder can put them back after one
    // that had replaced them.
    const std::vector<CString> pictureFolders = GetBubblePictureFolders();
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring number = std::to_wstring(++n);
        const std::wstring name = L"a&b" + number + L"." + c.extension;
        const std::wstring key = L"1700000000_" + number + L"@KR.x";
        SCOPED_TRACE(WideToUtf8(name));
        SetBubblePictureFolders(c.pictureFolder ? std::vector<CString>{folder.c_str()} : pictureFolders);
        const int serial = AddReceivedBubble({key, L"이서연", L"a&b" + number, c.extension, c.size, kDown, c.letter});
        const std::wstring mainBefore = probe->Main(serial);
        FakeFileSession* session = Download(serial, name, key, c.size, c.letter);
        ASSERT_NE(session, nullptr);
        // The file must exist before Complete, because the label and the stored size are taken
        // from it at that moment.
        MakeFile(name, c.onDisk);
        probe->Complete(session);

        // The '&' of the name is escaped wherever it goes into bubble markup. The transfer text
        // checked further down is not markup and keeps the raw '&'.
        const std::wstring shown = L"a&amp;b" + number + L"." + c.extension;
        const std::wstring lower = probe->Lower(serial);
        EXPECT_TRUE(Has(lower, L"<label name=\"" + shown + L"\" size=\" (" + c.label + L")\"/>")) << WideToUtf8(lower);
        EXPECT_TRUE(Has(lower, L"href=\"open:" + folder + shown + L"\"")) << WideToUtf8(lower);
        EXPECT_TRUE(Has(lower, L"href=\"folder:" + folder + shown + L"\"")) << WideToUtf8(lower);
        const std::wstring picture = c.picture == Picture::Icon ? shown : folder + shown;
        if (c.picture == Picture::Kept)
            EXPECT_EQ(probe->Main(serial), mainBefore);
        else
            EXPECT_EQ(probe->Main(serial), L"<img src=\"" + picture + L"\" width=\"70\" height=\"70\"/>");
        // The key and sender fields are empty and the path is the full target. The size field is
        // the length in seconds for voice and the size on disk for the others.
        EXPECT_EQ(probe->Text(serial),
                  L"||" + folder + name + L"||" + std::to_wstring(c.textSize) + L"|2|" + std::to_wstring(c.letter));
    }
    ResetBubblePictureFolders();
    EXPECT_EQ(probe->Downloading(), 0);
}

// Saving one file twice gives two records with the same key, so an ending session must be matched
// to its own record by more than the key. Ending the second first would otherwise remove or finish
// the wrong one.
TEST_F(ChatTransferFixture, TwoDownloadsOfOneFileKeyBothFinishWhicheverEndsFirst) {
    const std::wstring key = L"1700000000_7@KR.x";
    const int serial = AddReceivedBubble({key, L"이서연", L"x", L"pdf", 100, kDown, 'F'});
    FakeFileSession* first = Download(serial, L"x.pdf", key, 100, 'F');
    FakeFileSession* second = Download(serial, L"x(1).pdf", key, 100, 'F');
    ASSERT_NE(first, second);
    EXPECT_EQ(probe->Downloading(), 2);

    MakeFile(L"x(1).pdf", 100);
    probe->Complete(second);
    // The bubble names the file of the download that ended last: x(1).pdf here, and x.pdf once the
    // first has finished too.
    EXPECT_EQ(SplitTransferText(probe->Text(serial)).path, folder + L"x(1).pdf");
    ASSERT_EQ(probe->Downloads().size(), 1u);
    EXPECT_EQ(probe->Downloads().begin()->localPath, folder + L"x.pdf") << "the first still runs";
    EXPECT_EQ(probe->Downloading(), 1);
    MakeFile(L"x.pdf", 100);
    probe->Complete(first);
    EXPECT_EQ(SplitTransferText(probe->Text(serial)).path, folder + L"x.pdf");
    EXPECT_TRUE(probe->Downloads().empty());
    EXPECT_EQ(probe->Downloading(), 0);
}

// The name asked for and the name written can differ when the first is taken during the transfer.
// The label's buttons and the stored path have to follow the session's final name.
TEST_F(ChatTransferFixture, TheOpenButtonNamesTheFileTheDownloadReallyWrote) {
    const std::wstring key = L"1700000000_8@KR.x";
    const int serial = AddReceivedBubble({key, L"이서연", L"photo", L"jpg", 10, kDown, 'F'});
    FakeFileSession* session = Download(serial, L"photo.jpg", key, 10, 'F');
    ASSERT_NE(session, nullptr);
    // Another file took "photo.jpg" while this one arrived; the session gave this one the next free name.
    session->started.localFileName = L"photo (1).jpg";
    // Just the final name exists on disk, so the size can be read from that file alone.
    MakeFile(L"photo (1).jpg", 10);
    probe->Complete(session);
    EXPECT_TRUE(Has(probe->Lower(serial), L"href=\"open:" + folder + L"photo (1).jpg\""))
        << WideToUtf8(probe->Lower(serial));
    EXPECT_TRUE(Has(probe->Lower(serial), L"href=\"folder:" + folder + L"photo (1).jpg\""));
    EXPECT_EQ(SplitTransferText(probe->Text(serial)).path, folder + L"photo (1).jpg");
}

// The same target is used for two different files in turn: the first breaks off, the second takes
// the name, and then the first is retried twice. The letters A and B in the contents show which
// file ended up where.
TEST_F(ChatTransferFixture, ARetriedOrQueuedDownloadNeverWritesOverOrRemovesAFileThatTookItsName) {
    // Two people send "photo.jpg"; a real file server on a loopback port serves both, breaking off when told.
    vorbel_test::LoopbackPeer server;
    // Replaces the port set in SetUp with that of the loopback server, so that the real sessions
    // connect to it.
    SetFileServer(Utf8ToWide(server.Port()));
    probe->UseRealSessions();
    const std::wstring first = L"1700000000_21@KR.x", second = L"1700000000_22@KR.x";
    const int a = AddReceivedBubble({first, L"이서연", L"photo", L"jpg", 4, kDown, 'F'});
    const int b = AddReceivedBubble({second, L"박지훈", L"photo", L"jpg", 5, kDown, 'F'});
    // Plays one exchange: accepts a connection, expects the request line for that key from offset
    // 0, and writes the reply. With cut set, the connection closes early. For example, "A:f:4"
    // followed by two bytes promises four and delivers half.
    const auto serve = [&](const std::wstring& key, const std::string& reply, bool cut) {
        EXPECT_TRUE(server.Accept(60000));
        const std::string line = "g:" + WideToUtf8(key) + ":0\r\n";
        EXPECT_EQ(server.Read(line.size(), 60000), line);
        server.Write(reply);
        if (cut)
            server.Close();
    };
    // Ended means that either button is there, so a wrong outcome is caught by the check that
    // follows instead of by a long time-out.
    const auto ended = [&](int serial) {
        return WaitFor([&] { return Has(probe->Lower(serial), L"file_retry:") || Has(probe->Lower(serial), L"open:"); },
                       60000);
    };
    const std::wstring photo = folder + L"photo.jpg";
    // What the retry button does: the same target again.
    const auto retry = [&](int serial, const std::wstring& key) {
        // The target and the size come from the stored transfer text, which is why a failure has
        // to leave them there.
        const tagChatTransferText fields = SplitTransferText(probe->Text(serial));
        chat->StartDownload(kDown, 'F', fields.path, key, fields.size, serial, 0);
        probe->AnswerServer(0);
    };

    // The first breaks off: Retry, and nothing is left under its name.
    chat->StartDownload(kDown, 'F', photo, first, 4, a, 0);
    probe->AnswerServer(0);
    serve(first, "A:f:4\r\nAA", true);
    ASSERT_TRUE(ended(a));
    EXPECT_TRUE(Has(probe->Lower(a), L"file_retry:"));
    EXPECT_FALSE(std::filesystem::exists(Fs(photo)));

    // The second is saved under the name, free again, and completes.
    chat->StartDownload(kDown, 'F', photo, second, 5, b, 0);
    probe->AnswerServer(0);
    serve(second, "A:f:5\r\nBBBBB", false);
    ASSERT_TRUE(ended(b));
    EXPECT_TRUE(Has(probe->Lower(b), L"href=\"open:" + photo + L"\""));

    // Retry of the first, broken off again: the second's file is neither written over nor removed.
    retry(a, first);
    serve(first, "A:f:4\r\nA", true);
    // An emptied record list marks the end of this attempt, whatever button the bubble carried
    // from the attempt before.
    ASSERT_TRUE(WaitFor([&] { return probe->Downloads().empty(); }, 60000));
    EXPECT_TRUE(Has(probe->Lower(a), L"file_retry:"));
    EXPECT_EQ(vorbel_test::ReadAll(Fs(photo)), "BBBBB");

    // Retry once more, to the end: the first takes the next free name, and each Open names its own file.
    retry(a, first);
    serve(first, "A:f:4\r\nAAAA", false);
    ASSERT_TRUE(WaitFor([&] { return Has(probe->Lower(a), L"open:"); }, 60000));
    EXPECT_TRUE(Has(probe->Lower(a), L"href=\"open:" + folder + L"photo (1).jpg\"")) << WideToUtf8(probe->Lower(a));
    EXPECT_EQ(vorbel_test::ReadAll(Fs(folder + L"photo (1).jpg")), "AAAA");
    // The second's file and its open button must have come through both retries of the first
    // unchanged.
    EXPECT_EQ(vorbel_test::ReadAll(Fs(photo)), "BBBBB");
    EXPECT_TRUE(Has(probe->Lower(b), L"href=\"open:" + photo + L"\""));
    std::size_t files = 0;
    // rfind with position 0 matches at the start of the name only, so this counts files that begin
    // with "photo". Two means that no partial file was left beside the finished ones.
    for (const auto& entry : std::filesystem::directory_iterator(Fs(folder)))
        files += entry.is_regular_file() && entry.path().filename().string().rfind("photo", 0) == 0;
    EXPECT_EQ(files, 2u);
}

// Covers a cancel before a transfer has a slot and one while it runs. Both leave the file bubble
// with its retry and delete buttons, and the running one also hands its slot on.
TEST_F(ChatTransferFixture, CancelTakesAQueuedOrRunningUploadOutAndARetrySendsTheFileOnce) {
    std::vector<std::wstring> paths;
    for (int i = 1; i <= 5; ++i)
        paths.push_back(MakeFile(L"c" + std::to_wstring(i) + L".txt", 10));
    chat->SendFiles(paths);
    const std::vector<int> ids = QueuedUploads();
    probe->AnswerServer(1);

    probe->Cancel(ids[4], kUp);  // still waiting for a slot
    // The four that remain are three running uploads and one that waits.
    EXPECT_EQ(QueuedUploads(), (std::vector<int>{ids[0], ids[1], ids[2], ids[3]}));
    EXPECT_TRUE(Has(probe->Lower(ids[4]), L"file_retry:" + std::to_wstring(ids[4])));
    EXPECT_TRUE(Has(probe->Lower(ids[4]), L"file_delete:" + std::to_wstring(ids[4])));

    FakeFileSession* c1 = probe->Session(KeyOf(ids[0]));
    // 10 of 20 puts the bar at 50, so that the check for 0 after the cancel shows a real reset.
    probe->Progress(c1, 10, 20);
    probe->Cancel(ids[0], kUp);
    EXPECT_EQ(c1->stops, 1);
    EXPECT_EQ(probe->Progress(ids[0]), 0);
    // c4 moves up into the slot that c1 gave up; c5 was cancelled before and is passed over.
    EXPECT_EQ(RunningNames(), (std::vector<std::wstring>{L"c2.txt", L"c3.txt", L"c4.txt"}));
    EXPECT_EQ(probe->Uploading(), 3);
    probe->Complete(c1);  // an event already on its way when the cancel came
    EXPECT_TRUE(ChatTransferProbe::State().announced.empty());

    for (int id : {ids[1], ids[2], ids[3]})
        probe->Complete(probe->Session(KeyOf(id)));
    EXPECT_EQ(probe->Uploading(), 0);
    EXPECT_EQ(ChatTransferProbe::State().announced.size(), 3u) << "the cancelled ones were never announced";

    // The retry command: a new bubble, its own server request, one upload.
    chat->SendFile(paths[4], ids[4], true, true);
    // The request for a server carries the new bubble's key as its tag, which shows that the retry
    // asked on its own account and not for the cancelled bubble.
    ASSERT_EQ(ChatTransferProbe::State().serverRequests.back().tag, KeyOf(probe->Serial()));
    probe->AnswerServer(1);
    probe->AnswerServer(1);  // a second answer starts nothing twice
    // Counts over all the sessions made in this test. c5 was cancelled before it ever started, so
    // the one session must come from the retry.
    const auto started =
        std::count_if(ChatTransferProbe::State().sessions.begin(), ChatTransferProbe::State().sessions.end(),
                      [](const auto& session) { return session->started.localFileName == L"c5.txt"; });
    EXPECT_EQ(started, 1);
}

// What a failed transfer leaves behind depends on its direction. A thumbnail is fetched unasked
// for a bubble that already shows something, so its failure must leave that bubble as it was.
TEST_F(ChatTransferFixture, FailuresOfferRetryAndDeleteForAnUploadRetryForADownloadAndNothingForAThumbnail) {
    chat->SendFiles(MakeFile(L"up.txt", 10));
    const int up = probe->Serial();
    probe->AnswerServer(1);
    probe->Fail(probe->Session(KeyOf(up)));
    // The whole line is compared, quotes included: the label, a line break, then the two buttons.
    // The upload's buttons use double quotes, while the download's button further down uses single
    // ones.
    EXPECT_EQ(probe->Lower(up), L"<label name=\"up.txt\" size=\" (0.1 KB)\"/>\r\n<button href=\"file_retry:" +
                                    std::to_wstring(up) + L"\" text=\"다시 시도\" normal=\"" +
                                    TransferButtonNormal().str() + L"\" over=\"" + TransferButtonOver().str() +
                                    L"\"/> <button href=\"file_delete:" + std::to_wstring(up) +
                                    L"\" text=\"삭제\" normal=\"" + TransferButtonNormal().str() + L"\" over=\"" +
                                    TransferButtonOver().str() + L"\"/>");
    EXPECT_EQ(probe->Uploading(), 0);

    const std::wstring key = L"1700000000_9@KR.x";
    const int down = AddReceivedBubble({key, L"이서연", L"d", L"txt", 10, kDown, 'F'});
    FakeFileSession* broken = Download(down, L"d.txt", key, 10, 'F');
    MakeFile(L"d.txt", 4);  // another writer's file took the name meanwhile
    probe->Fail(broken);
    EXPECT_TRUE(std::filesystem::exists(Fs(folder + L"d.txt"))) << "a failure removes nothing by name";
    EXPECT_EQ(probe->Lower(down), L"<label name=\"d.txt\" size=\" (0.1 KB)\"/>\r\n<button href='file_retry:" +
                                      std::to_wstring(down) + L"' text='다시 시도' normal='" +
                                      TransferButtonNormal().str() + L"' over='" + TransferButtonOver().str() + L"'/>");

    // A thumbnail download and a country the server list does not know.
    const int picture = AddReceivedBubble({L"1700000000_10@KR.x", L"이서연", L"p", L"jpg", 10, kDown, 'I'});
    // Both lines are copied before the thumbnail download starts, so that the checks afterwards
    // can show that nothing changed.
    const std::wstring lowerBefore = probe->Lower(picture), mainBefore = probe->Main(picture);
    chat->StartDownload(kTransferThumbnail, 'I', folder + L"thumb.tmp", L"T_1700000000_10@KR.x", 10, picture, 0);
    probe->AnswerServer(0);
    // 5 of 10 would be half a bar, but a thumbnail's progress must not reach the picture's bubble.
    probe->Progress(probe->Session(L"T_1700000000_10@KR.x"), 5, 10);
    EXPECT_EQ(probe->Progress(picture), 0);
    probe->Fail(probe->Session(L"T_1700000000_10@KR.x"));
    EXPECT_EQ(probe->Lower(picture), lowerBefore);
    EXPECT_EQ(probe->Main(picture), mainBefore);
    // SetFileServer names a server for KR alone. The answer for "@ZZ" therefore yields no address,
    // and the download fails with a retry button instead of waiting on.
    const int foreign = AddReceivedBubble({L"1700000000_11@ZZ.x", L"이서연", L"z", L"txt", 10, kDown, 'F'});
    chat->StartDownload(kDown, 'F', folder + L"z.txt", L"1700000000_11@ZZ.x", 10, foreign, 0);
    probe->AnswerServer(0);
    EXPECT_TRUE(Has(probe->Lower(foreign), L"file_retry:" + std::to_wstring(foreign)));
    EXPECT_TRUE(probe->Downloads().empty());
    EXPECT_EQ(probe->Downloading(), 0);

    // No server list can be asked for: the upload fails at once instead of waiting for ever.
    ChatTransferProbe::State().serverReachable = false;
    chat->SendFiles(MakeFile(L"offline.txt", 10));
    // No server answer is played here: the retry button has to be there as soon as SendFiles
    // returns.
    EXPECT_TRUE(Has(probe->Lower(probe->Serial()), L"file_retry:"));
    EXPECT_TRUE(probe->Uploads().empty());
}

// A transfer waits a limited time for the server list to name a file server. The test shortens
// this shared wait, leaves one upload and one download unanswered, and checks that an answered
// upload is not caught by the same time-out.
TEST_F(ChatTransferFixture, TransfersWhoseFileServerIsNeverNamedFailAfterTheWaitAndAnAnswerInTimeStopsIt) {
    const UINT wait = ChatTransferProbe::ServerWait();
    ChatTransferProbe::ServerWait() = 50;
    // Answered in time: the upload runs and no later time-out touches it.
    chat->SendFiles(MakeFile(L"answered.txt", 10));
    const int answered = probe->Serial();
    // This answer covers what is queued so far. The upload added afterwards is not started by it
    // and waits for an answer of its own.
    probe->AnswerServer(1);
    // Never answered: an upload and a download both end with their retry buttons.
    chat->SendFiles(MakeFile(L"silent.txt", 10));
    const int silent = probe->Serial();
    const std::wstring key = L"1700000000_12@KR.x";
    const int down = AddReceivedBubble({key, L"이서연", L"s", L"txt", 10, kDown, 'F'});
    chat->StartDownload(kDown, 'F', folder + L"s.txt", key, 10, down, 0);
    // The result is kept in a variable, so that the shared wait is restored first and no later
    // test runs with the short one, whatever the outcome.
    const bool failed =
        WaitFor([&] { return Has(probe->Lower(silent), L"file_retry:") && Has(probe->Lower(down), L"file_retry:"); });
    ChatTransferProbe::ServerWait() = wait;
    EXPECT_TRUE(failed);
    EXPECT_FALSE(Has(probe->Lower(answered), L"file_retry:"));
    EXPECT_EQ(probe->Uploads().size(), 1u) << "only the answered upload is left";
    EXPECT_EQ(probe->Uploading(), 1);
    EXPECT_TRUE(probe->Downloads().empty());
}

// A picture handed over by SendTemporary exists for sending alone, so the window has to remove it
// at some point. It may do so only when no retry can need the file any more: after it was sent,
// after its bubble was deleted, or when the window goes.
TEST_F(ChatTransferFixture, APictureWrittenOnlyForSendingStaysUntilItIsSentOrItsBubbleIsDeleted) {
    struct Case {
        const char* ending;
        std::function<void(int id)> end;
    };
    // The last two cases share one action. They differ in whether the server has answered before
    // it, that is, in whether a session is running when the cancel comes.
    const Case cases[] = {
        {"failed", [&](int id) { probe->Fail(probe->Session(KeyOf(id))); }},
        {"cancelled", [&](int id) { probe->Cancel(id, kUp); }},
        {"cancelled while queued", [&](int id) { probe->Cancel(id, kUp); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // The file is made anew for each case, because the case before ended with its removal. Its
        // zero bytes are no readable picture, so no thumbnail holds up the start.
        const std::wstring path = MakeFile(L"capture.png", 10);
        probe->SendTemporary(path);
        const int id = probe->Serial();
        if (std::string(c.ending) != "cancelled while queued")
            probe->AnswerServer(1);
        c.end(id);
        ASSERT_TRUE(std::filesystem::exists(Fs(path))) << "kept for the retry";
        EXPECT_EQ(std::filesystem::file_size(Fs(path)), 10u);

        // Retry: a new bubble sends the same picture, whole.
        probe->Command(L"file_retry:" + std::to_wstring(id));
        const int retried = probe->Serial();
        // The retry works in a new bubble, so duties towards the file have to pass from the old
        // bubble to the new one.
        ASSERT_NE(retried, id);
        probe->AnswerServer(1);
        FakeFileSession* again = probe->Session(KeyOf(retried));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->started.localFolder + again->started.localFileName, path);
        EXPECT_TRUE(std::filesystem::exists(Fs(path))) << "still uploading";
        probe->Fail(again);
        EXPECT_TRUE(std::filesystem::exists(Fs(path))) << "a second failure keeps it too";
        // The second retry is started from the bubble of the first, which shows that the file is
        // still known as temporary two bubbles on.
        probe->Command(L"file_retry:" + std::to_wstring(retried));
        probe->AnswerServer(1);
        probe->Complete(probe->Session(KeyOf(probe->Serial())));
        EXPECT_FALSE(std::filesystem::exists(Fs(path))) << "sent";
    }

    const std::wstring deleted = MakeFile(L"deleted.png", 10);
    probe->SendTemporary(deleted);
    const int id = probe->Serial();
    probe->AnswerServer(1);
    probe->Fail(probe->Session(KeyOf(id)));
    // Deleting the bubble takes its retry button away, so nothing can ask for the file again and
    // it is removed.
    probe->Command(L"file_delete:" + std::to_wstring(id));
    EXPECT_FALSE(std::filesystem::exists(Fs(deleted))) << "its bubble was deleted";
    const std::wstring empty = MakeFile(L"empty.png", 0);
    // An empty file is refused by the size check, so it never gets a bubble with a retry button
    // that would need it.
    probe->SendTemporary(empty);
    EXPECT_FALSE(std::filesystem::exists(Fs(empty))) << "a picture that is not sent goes at once";

    // The counterpart: the same completed upload through SendFiles must leave the file alone,
    // since it belongs to the user.
    const std::wstring own = MakeFile(L"own.png", 10);
    chat->SendFiles(own);
    probe->AnswerServer(1);
    probe->Complete(probe->Session(KeyOf(probe->Serial())));
    EXPECT_TRUE(std::filesystem::exists(Fs(own))) << "the user's own file stays";

    // One temporary picture is left queued and another cancelled with its retry button showing.
    // Destroying the window has to clean up after both.
    const std::wstring waiting = MakeFile(L"waiting.png", 10);
    probe->SendTemporary(waiting);
    const std::wstring failed = MakeFile(L"failed.png", 10);
    probe->SendTemporary(failed);
    probe->Cancel(probe->Serial(), kUp);
    ::DestroyWindow(hwnd);
    EXPECT_FALSE(std::filesystem::exists(Fs(waiting))) << "the window went before the upload ran";
    EXPECT_FALSE(std::filesystem::exists(Fs(failed))) << "the window went with its retry button";
}

// The target path is checked before anything is queued, and a finished file loses its right to be
// run, since its content comes from someone else.
TEST_F(ChatTransferFixture, ADownloadWritesOnlyInsideItsFolderAndLeavesNoExecutableBit) {
    const std::wstring key = L"1700000000_12@KR.x";
    const int serial = AddReceivedBubble({key, L"이서연", L"run", L"sh", 10, kDown, 'F'});
    // The folder really exists, so "sub/../run.sh" would resolve to a valid file. The path is
    // refused for its ".." part and not because it cannot be opened.
    std::filesystem::create_directories(Fs(folder + L"sub"));
    // Four ways of not naming a plain file in a folder: a ".." step, a "." step, ".." as the name,
    // and an empty name after the last separator.
    for (const std::wstring& target : {folder + L"sub/../run.sh", folder + L"./run.sh", folder + L"..", folder}) {
        chat->StartDownload(kDown, 'F', target, key, 10, serial, 0);
        EXPECT_TRUE(probe->Downloads().empty()) << WideToUtf8(target);
        EXPECT_TRUE(Has(probe->Lower(serial), L"file_retry:")) << WideToUtf8(target);
    }
    // No server answer was played and no session was made, so each target was refused up front.
    EXPECT_TRUE(ChatTransferProbe::State().sessions.empty());

    const std::wstring target = MakeFile(L"run.sh", 10);
    // The fake session writes nothing, so the file with its execute bits set beforehand stands for
    // the one that arrived. Completing the download has to clear them.
    std::filesystem::permissions(Fs(target), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec);
    probe->Complete(Download(serial, L"run.sh", key, 10, 'F'));
    const auto exec =
        std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec;
    // The mask leaves just the three execute bits; the read and write bits are not part of the
    // check.
    EXPECT_EQ(std::filesystem::status(Fs(target)).permissions() & exec, std::filesystem::perms::none);
}

// Destroys the window with two file uploads, a thumbnail upload and a download under way in real
// sessions. These must end without reaching back into the window.
TEST_F(ChatTransferFixture, TheWindowGoesCleanlyWhileRealTransfersRun) {
    // A file server that takes connections and never answers: the sessions stay in the middle of their transfer.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so the system picks a free one at bind, and getsockname reads it back for
    // the server list. Nothing calls accept: the system completes connections for a listening
    // socket by itself, and the backlog of 16 has room for the four expected here.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    SetFileServer(std::to_wstring(ntohs(address.sin_port)));
    probe->UseRealSessions();

    chat->SendFiles(std::vector<std::wstring>{MakePicture(L"real.png"), MakeFile(L"real.txt", 5000)});
    // The picture does not start before its thumbnail is in, so without this wait the count of
    // running uploads below would fall short.
    ASSERT_TRUE(WaitFor([&] { return !probe->ThumbnailsPending(); }));
    probe->AnswerServer(1);
    const int serial = AddReceivedBubble({L"1700000000_13@KR.x", L"이서연", L"r", L"txt", 10, kDown, 'F'});
    chat->StartDownload(kDown, 'F', folder + L"r.txt", L"1700000000_13@KR.x", 10, serial, 0);
    probe->AnswerServer(0);
    // The picture with its thumbnail counts as one upload and the text file as the other.
    EXPECT_EQ(probe->Uploading(), 2);
    EXPECT_EQ(probe->Downloading(), 1);
    // Waits until each upload has sent its request, so that the window goes in the middle of a
    // transfer and not before a connection is made.
    EXPECT_TRUE(WaitFor([&] {
        for (const tagChatFileTransfer& record : probe->Uploads()) {
            if (!record.session || record.session->state() < TCPFileSession::STATE_REQUEST_SENT)
                return false;
        }
        return true;
    }));

    ::DestroyWindow(hwnd);
    EXPECT_FALSE(::IsWindow(hwnd));
    // Handles what the ending sessions may still have posted, so that anything arriving after the
    // window has gone is met inside this test.
    testing_support::Pump();
    ::close(listener);
}

}  // namespace
