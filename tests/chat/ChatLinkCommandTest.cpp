// The commands behind bubble links and buttons as the chat window carries them out, and opening received files:
// only checked web addresses and this window's own files reach the desktop, saving lands inside the download
// folder under a new name, and files that could run are refused with the warning.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include "chat/BubbleMessage.h"
#include "chat/ChatMessages.h"
#include "chat/ReceivedFileOpener.h"
#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "platform/windows/QueuedPayloads.h"
#include "tests/chat/ChatSendTesting.h"
#include "tests/chat/ChatMediaTesting.h"
#include "tests/support/WindowTesting.h"
#include "ui/InforDlg.h"

using chat_testing::ModalBoxWatch;
using media_testing::kMe;
using media_testing::kPeer;
using media_testing::kPeerName;
using media_testing::MediaFixture;
using media_testing::RecordingLauncher;
using P = ChatMediaProbe;

namespace {

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

struct ProfileCall {
    std::wstring id, name;
};
// RecordProfile is installed as a plain function pointer and can capture nothing, so the calls go
// to a static list. That list outlives a single test, which is why SetUp empties it.
std::vector<ProfileCall>& ProfileCalls() {
    static std::vector<ProfileCall> calls;
    return calls;
}
void RecordProfile(CChatDlg*, const std::wstring& id, const std::wstring& name) {
    ProfileCalls().push_back({id, name});
}

// Encodes a small real picture in memory, so that a check of the file's content, and not just of
// its name, sees a genuine PNG.
std::string PngBytes() {
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A window with a received picture (serial 1, not downloaded) and a downloaded document (serial 2).
struct LinkFixture : MediaFixture {
    // The order matters: the base fixture supplies the window and the download folder, and the
    // picture has to arrive before the document so that they get serials 1 and 2, which the
    // commands in the tests name.
    void SetUp() override {
        MediaFixture::SetUp();
        ReceiveImage(L"1765627200_51@KR", L"photo", L"jpg");
        document = downloads + L"보고서.pdf";
        WriteFile(document, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");
        tagBubbleMessage bubble;
        bubble.contentType = 'F';
        bubble.newSerial = 1;
        bubble.senderId = kPeer;
        bubble.mainText = L"<img src=\"\" width=\"70\" height=\"70\"/>";
        ASSERT_EQ(chat->AddBubble(bubble), 2);
        // The empty key with a full path records the document as already downloaded, so "open:"
        // and "folder:" accept this path and "view:2" needs no transfer.
        P::StoreTransferText(*chat, 2, {L"", kPeerName, document, L"", 60, 2, 'F'});
        // The profile hook is shared state outside the window, so the old pointer is kept here and
        // put back in TearDown; otherwise later tests would go on calling the recorder.
        m_savedProfile = P::ShowProfile();
        P::ShowProfile() = &RecordProfile;
        ProfileCalls().clear();
    }
    void TearDown() override {
        P::ShowProfile() = m_savedProfile;
        MediaFixture::TearDown();
    }
    // The sticker names the window posted itself, taken off its queue.
    std::vector<std::wstring> PostedStickers() {
        std::vector<std::wstring> names;
        // Each queued message carries a heap string in wParam that its receiver must free. As the
        // messages are discarded instead of handled, the callback takes ownership, copies the name
        // and lets the pointer free it.
        platform::DiscardQueued(hwnd, UWM_CHAT_PLAY_STICKER, [&](const MSG& msg) {
            std::unique_ptr<std::wstring> name(reinterpret_cast<std::wstring*>(msg.wParam));
            names.push_back(*name);
        });
        return names;
    }

    RecordingLauncher desktop;
    std::wstring document;

private:
    void (*m_savedProfile)(CChatDlg*, const std::wstring&, const std::wstring&) = nullptr;
};

TEST_F(LinkFixture, CommandsOpenOnlyCheckedWebAddressesAndThisWindowsOwnFiles) {
    struct Case {
        std::wstring command;
        // The launcher, the profile recorder and the sticker queue are joined into this one
        // string, so a command that did something extra, or did its work twice, fails as well.
        std::wstring done;  // what reached the desktop, a profile or the sticker player; empty for nothing
    };
    const std::wstring elsewhere = downloads + L"다른 파일.pdf";  // on disk, but no bubble of this window holds it
    WriteFile(elsewhere, "%PDF-1.4\n%%EOF\n");
    const Case cases[] = {
        {L"LINK:HTTP://Example.com/Path", L"web http://example.com/Path"},
        {L"link:www.example.com/x", L"web http://www.example.com/x"},
        {L"WWW.Example.com", L"web http://www.example.com"},
        {L"https://example.com/a?b=C", L"web https://example.com/a?b=C"},
        {L"link:javascript:alert(1)", L""},
        {L"link:ftp://example.com/f", L""},
        {L"ftp://example.com/f", L""},
        {L"mms://example.com/s", L""},
        {L"javascript:alert(1)", L""},
        {L"file:///etc/passwd", L""},
        {L"link:file:///etc/passwd", L""},
        {L"http:/example.com", L""},
        {L"link:save:1", L""},  // the first prefix decides: an address that is none
        {L"profile:" + std::wstring(kMe), L""},
        {L"PROFILE:" + std::wstring(kPeer), L"profile " + std::wstring(kPeer) + L" " + kPeerName},
        {L"Sticker:bear_01", L"sticker bear_01"},
        {L"sticker:", L""},
        {L"open:" + document, L"document " + document},
        {L"OPEN:" + document, L"document " + document},
        {L"folder:" + document, L"folder " + document},
        {L"open:" + elsewhere, L""},
        {L"folder:" + elsewhere, L""},
        {L"open:/etc/passwd", L""},
        {L"folder:/etc", L""},
        {L"open:" + downloads + L"../Downloads/보고서.pdf", L""},
        {L"view:2", L"document " + document},
        {L"save:2", L""},
        {L"save:99", L""},
        {L"cancel:99", L""},
        {L"file_retry:99", L""},
        {L"nothing:2", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.command));
        // The launcher and the profile list are emptied by hand before each command; the sticker
        // queue needs no such step, because reading it also drains it.
        desktop.addresses.clear();
        desktop.documents.clear();
        desktop.folders.clear();
        ProfileCalls().clear();
        // The result is 1 for refused and unknown commands too, so it says nothing about success;
        // what reached the recorders does.
        EXPECT_EQ(Command(c.command), 1);
        std::wstring done;
        for (const std::wstring& address : desktop.addresses)
            done += L"web " + address;
        for (const std::wstring& path : desktop.documents)
            done += L"document " + path;
        for (const std::wstring& path : desktop.folders)
            done += L"folder " + path;
        for (const ProfileCall& call : ProfileCalls())
            done += L"profile " + call.id + L" " + call.name;
        for (const std::wstring& name : PostedStickers())
            done += L"sticker " + name;
        EXPECT_EQ(WideToUtf8(done), WideToUtf8(c.done));
    }
    // "save:2" and "view:2" are among the commands above, so this also shows that a document
    // already on disk is not fetched again.
    EXPECT_EQ(DownloadRecords().size(), 1u) << "only the picture's thumbnail; nothing was downloaded";
}

TEST_F(LinkFixture, SavingLandsInsideTheDownloadFolderUnderANewNameEachTime) {
    ASSERT_EQ(DownloadRecords().size(), 1u);  // the thumbnail
    // The second save waits for its server and has no file yet: its name is taken all the same.
    const std::vector<std::wstring> expected = {L"photo.jpg", L"photo (1).jpg", L"photo (2).jpg"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Command(i == 0 ? L"save:1" : L"SAVE:1"), 1);
        const auto records = DownloadRecords();
        // Pass i has the thumbnail and i + 1 saves: two records on the first pass, four on the
        // last. The newest record is at the back.
        ASSERT_EQ(records.size(), 2 + i);
        const tagChatFileTransfer& save = *records.back();
        EXPECT_EQ(save.state, 2);
        EXPECT_EQ(save.contentType, 'I');
        EXPECT_EQ(save.transferId, 1);
        // Saving and viewing both start a download; this flag is what keeps a saved file from
        // opening by itself at the end.
        EXPECT_EQ(save.openWhenDone, 0);
        EXPECT_EQ(save.request.fileKey, "1765627200_51@KR");
        EXPECT_EQ(save.localPath, downloads + expected[i]);
        EXPECT_TRUE(IsPathInsideFolder(downloads, save.localPath));
        // The first download has made its file by the time the user saves again.
        if (i == 0)
            WriteFile(save.localPath, PngBytes());
    }
}

TEST_F(LinkFixture, ViewOpensAFileOnDiskAndOtherwiseDownloadsItToOpenWhenDone) {
    EXPECT_EQ(Command(L"view:2"), 1);
    EXPECT_EQ(desktop.documents, std::vector<std::wstring>{document});
    EXPECT_EQ(DownloadRecords().size(), 1u) << "no download for a file on disk";

    // The picture has only its thumbnail so far, so viewing it has to start a transfer of the file
    // itself, marked to open once it is complete.
    EXPECT_EQ(Command(L"View:1"), 1);
    const auto records = DownloadRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.back()->state, 2);
    EXPECT_EQ(records.back()->openWhenDone, 1);
    EXPECT_EQ(records.back()->localPath, downloads + L"photo.jpg");
    EXPECT_EQ(desktop.documents.size(), 1u) << "nothing opens before the download completes";
}

TEST_F(LinkFixture, CancelOffersRetryAndARetrySendsOnce) {
    // An own upload waiting for its file server.
    const std::wstring file = downloads + L"올림.txt";
    WriteFile(file, "hello");
    chat->SendFiles(file);
    // The window's serial counter now stands at the bubble just added, so it names the upload in
    // the commands that follow.
    const int upload = P::Serial(*chat);
    const std::wstring id = std::to_wstring(upload);
    ASSERT_EQ(P::Uploads(*chat).size(), 1u);
    EXPECT_EQ(Command(L"Cancel:" + id), 1);
    EXPECT_TRUE(P::Uploads(*chat).empty());
    // The cancelled bubble stays, and its side text now offers the link that the retry below
    // follows.
    EXPECT_TRUE(Contains(Bubble(upload)->sideText, L"file_retry:" + id));

    EXPECT_EQ(Command(L"file_retry:" + id), 1);
    // Retrying an upload sends the file as a new message: the old bubble is removed and the next
    // serial is used, with the same local path.
    EXPECT_EQ(List().FindItemIndex(upload), -1) << "the old bubble goes";
    EXPECT_EQ(P::Serial(*chat), upload + 1);
    ASSERT_EQ(P::Uploads(*chat).size(), 1u);
    EXPECT_EQ(P::Uploads(*chat).begin()->transferId, upload + 1);
    EXPECT_EQ(P::Uploads(*chat).begin()->localPath, file);
    // The old serial no longer has a bubble, so a second click on the same link finds nothing to
    // send.
    EXPECT_EQ(Command(L"FILE_RETRY:" + id), 1);
    EXPECT_EQ(P::Uploads(*chat).size(), 1u) << "sent once";

    // A download: cancelled, then retried in the same bubble into the same file.
    EXPECT_EQ(Command(L"view:1"), 1);
    // The list holds the thumbnail transfer and the download, both for bubble 1. Cancelling must
    // pick the second; the record left behind has state 4, the thumbnail's.
    ASSERT_EQ(DownloadRecords().size(), 2u);
    EXPECT_EQ(Command(L"cancel:1"), 1);
    ASSERT_EQ(DownloadRecords().size(), 1u);
    EXPECT_EQ(DownloadRecords()[0]->state, 4) << "the thumbnail is not the file";
    EXPECT_TRUE(Contains(Bubble(1)->sideText, L"file_retry:1"));
    EXPECT_EQ(Command(L"file_retry:1"), 1);
    const auto records = DownloadRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.back()->state, 2);
    // Unlike an upload, a retried download keeps its serial and its path: it is photo.jpg again,
    // not "photo (1).jpg".
    EXPECT_EQ(records.back()->transferId, 1);
    EXPECT_EQ(records.back()->localPath, downloads + L"photo.jpg");
    EXPECT_TRUE(Contains(Bubble(1)->sideText, L"cancel:1"));
}

TEST_F(LinkFixture, DeleteRemovesOnlyAFileBubbleOfThisWindow) {
    const int before = List().GetCount();
    // An unknown serial is accepted quietly and must leave the count of bubbles as it was.
    EXPECT_EQ(Command(L"file_delete:99"), 1);
    EXPECT_EQ(List().GetCount(), before);
    EXPECT_EQ(Command(L"FILE_DELETE:2"), 1);
    EXPECT_EQ(List().GetCount(), before - 1);
    EXPECT_EQ(List().FindItemIndex(2), -1);
    // The bubble and its entry in the file table have to go together; an entry left behind would
    // keep the path open to the command below.
    EXPECT_FALSE(P::Files(*chat).Contains(2));
    // The file is no file of this window any more.
    EXPECT_EQ(Command(L"open:" + document), 1);
    EXPECT_TRUE(desktop.documents.empty());
}

// A received link shows its text under its picture, and a click on it opens the whole address, however long; an
// address too long for the bubble to keep leaves the text showing with no link at all, so no click opens a part of
// the address. The link's text is its address.
TEST_F(LinkFixture, ALinkShowsItsTextAndOpensItsWholeAddressOrNothing) {
    // A tall window gives the long wrapped address room, and the wait below goes on until the list
    // is visible and has taken on the new height.
    chat->SetWindowPos(nullptr, 0, 0, 480, 900, SWP_NOZORDER | SWP_NOACTIVATE);
    chat->ShowWindow(SW_SHOW);
    ASSERT_TRUE(testing_support::WaitFor([&] {
        CRect client;
        List().GetClientRect(&client);
        return List().IsWindowVisible() && client.Height() > 500;
    }));
    struct Case {
        const char* what;
        std::size_t length;
        bool opens;
    };
    const Case cases[] = {
        {"an address that wraps", 300, true},
        {"an address that leaves room for the start of the text", 1000, true},
        {"an address past the cut", 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring address = L"https://example.com/read?id=7&from=chat&q=";
        // Pads the address with repeating letters up to the exact length: the fixed part has 42
        // characters, so the 300 case gets 258 more. The changing letters let a cut or shifted
        // text show up in the comparison.
        for (std::size_t k = 0; address.size() < c.length; ++k)
            address += wchar_t(L'a' + k % 26);
        tagLinkMessage link;
        link.link = address;
        Receive(UWM_ROOM_LINK_RECEIVED, link, '3');
        const int serial = P::Serial(*chat);
        // Looks the bubble up afresh on every call, because the pointer may not stay valid while
        // the wait lets the window work.
        const auto lowerLine = [&]() -> const CBubbleTextBlock* {
            const CBubbleItem* bubble = Bubble(serial);
            return bubble ? &bubble->sideBlock : nullptr;
        };
        // The runs are filled when the list is painted, so each try grabs the window first. The
        // result of the wait is not checked here, because the assertion after it reports the
        // failure with a clearer text.
        testing_support::WaitFor([&] {
            testing_support::Grab(List().m_hWnd);
            return lowerLine() && !lowerLine()->Runs().empty();
        });
        const CBubbleTextBlock* block = lowerLine();
        ASSERT_TRUE(block && !block->Runs().empty()) << "the bubble shows no text";
        std::wstring shown;
        for (const tagBubbleRun& run : block->Runs())
            shown += block->DisplayTextOf(run);
        // The shown text must be the start of the address and at least 100 characters long, since
        // a bubble may show less than the link opens. Only the 300 case has to show all of it.
        EXPECT_TRUE(address.starts_with(shown) && shown.size() >= std::min<std::size_t>(address.size(), 100))
            << WideToUtf8(shown);
        if (c.length <= 300)
            EXPECT_EQ(shown, address);
        EXPECT_EQ(block->LinkAreas().empty(), !c.opens);
        EXPECT_TRUE(block->UrlAreas().empty() || c.opens) << "a part of the address would open";

        // With a link, the click goes to the middle of its first area. Without one it goes to the
        // middle of the first piece of text, the place where a leftover link would respond.
        const CPoint at = c.opens ? block->LinkAreas().begin()->second[0].rect.CenterPoint()
                                  : block->Runs().front().rect.CenterPoint();
        desktop.addresses.clear();
        List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        // Exactly one address is expected, and the whole of it; a shortened address or a second
        // opening fails.
        EXPECT_EQ(desktop.addresses, c.opens ? std::vector<std::wstring>{address} : std::vector<std::wstring>{});
        // Takes the bubble away so that the next length starts with the list as it was.
        List().DeleteItem(List().FindItemIndex(serial));
    }
}

TEST_F(LinkFixture, AClickOnAButtonThatRemovesItsOwnBubbleLeavesTheListSound) {
    // A real click through the bubble list: the command removes the very bubble that was clicked.
    chat->ShowWindow(SW_SHOW);
    ASSERT_TRUE(testing_support::WaitFor([&] {
        CRect client;
        List().GetClientRect(&client);
        return List().IsWindowVisible() && client.Width() > 100;
    }));
    const int index = List().FindItemIndex(2);
    ASSERT_GE(index, 0);
    const std::wstring skin = theApp.m_strSkinFolder.str();
    // Replaces the document's text with a button whose command deletes bubble 2, the one that
    // holds the button.
    List().SetItemText(index, 2,
                       L"<button href=\"file_delete:2\" text=\"삭제\" normal=\"" + skin + L"btn_01_n.png\" over=\"" +
                           skin + L"btn_01_o.png\"/>",
                       1);
    // A button has an area to click only after the list has been painted, so the list is grabbed
    // until one appears.
    testing_support::WaitFor([&] {
        testing_support::Grab(List().m_hWnd);
        const CBubbleItem* shown = List().GetItem(List().FindItemIndex(2));
        return shown && !shown->messageBlock.ButtonAreas().empty();
    });
    const CBubbleItem* item = List().GetItem(List().FindItemIndex(2));
    ASSERT_TRUE(item && !item->messageBlock.ButtonAreas().empty());
    // The point is copied out before the click. The item pointer must not be used afterwards,
    // because the command deletes that item.
    const CPoint button = item->messageBlock.ButtonAreas().begin()->second[0].rect.CenterPoint();
    List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
    // The release reaches the list when the clicked bubble is already gone, so handling it must
    // not depend on that bubble.
    List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(button.x, button.y));
    EXPECT_EQ(List().FindItemIndex(2), -1);
    // The focus must not keep the index of the removed bubble, which would now mean another bubble
    // or none.
    EXPECT_EQ(List().m_focusedIndex, -1);
}

TEST_F(LinkFixture, ARoomLeftWhileAClickedButtonsBoxIsOpenTakesItsListAlong) {
    // The open button of a downloaded file that has gone since: the click brings up the not-found box, and the
    // room is left (its window destroyed) while the box is open.
    chat->ShowWindow(SW_SHOW);
    ASSERT_TRUE(testing_support::WaitFor([&] { return List().IsWindowVisible(); }));
    const std::wstring gone = downloads + L"사라진.png";
    // The path is stored as a finished download but no such file is written. The command therefore
    // passes the check for this window's own files and goes on to the one for a missing file.
    P::StoreTransferText(*chat, 2, {L"", kPeerName, gone, L"", 60, 2, 'I'});
    const std::wstring skin = theApp.m_strSkinFolder.str();
    List().SetItemText(List().FindItemIndex(2), 2,
                       L"<button href=\"open:" + gone + L"\" text=\"열기\" normal=\"" + skin + L"btn_01_n.png\"/>", 1);
    testing_support::WaitFor([&] {
        testing_support::Grab(hwnd);
        const CBubbleItem* shown = List().GetItem(List().FindItemIndex(2));
        return shown && !shown->messageBlock.ButtonAreas().empty();
    });
    const CBubbleItem* item = List().GetItem(List().FindItemIndex(2));
    ASSERT_TRUE(item && !item->messageBlock.ButtonAreas().empty());
    const CPoint button = item->messageBlock.ButtonAreas().begin()->second[0].rect.CenterPoint();
    // The handle is kept by value, since List() belongs to the window that is destroyed during the
    // click.
    const HWND list = List().m_hWnd;

    bool sawBox = false;
    // SendMessage below does not return while the box is open, so the test has to act from a timer
    // that the box's own message loop keeps running.
    QTimer leave;
    leave.setInterval(5);
    QObject::connect(&leave, &QTimer::timeout, [&] {
        auto* box = dynamic_cast<CInforDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (!box)
            return;
        // Stopped before the window is destroyed, so that a later tick cannot do it all a second
        // time.
        leave.stop();
        sawBox = true;
        ::DestroyWindow(hwnd);
        // If the box outlived its parent, Escape closes it and lets the click return; if it went
        // with the parent, there is nothing left to close.
        if (::IsWindow(box->m_hWnd))
            testing_support::Key(box->m_hWnd, Qt::Key_Escape, QStringLiteral("\x1b"));
    });
    leave.start();
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
    // Covers the run in which the box never came up and the callback did not stop the timer
    // itself.
    leave.stop();
    EXPECT_TRUE(sawBox);
    // The click was still being handled inside the list when its window went away, so reaching
    // these checks shows that the handler came back without its window.
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_FALSE(::IsWindow(list));
}

TEST_F(LinkFixture, ARoomLeftWhileTheBubbleMenuIsOpenTakesItsListAlong) {
    chat->ShowWindow(SW_SHOW);
    ASSERT_TRUE(testing_support::WaitFor([&] { return List().IsWindowVisible(); }));
    const HWND list = List().m_hWnd;
    bool sawMenu = false;
    QTimer leave;
    leave.setInterval(5);
    QObject::connect(&leave, &QTimer::timeout, [&] {
        // "#32768" is the window class the system gives to popup menus, so finding one means the
        // menu is on screen. Until then the tick does nothing.
        if (!::FindWindowW(L"#32768", nullptr))
            return;
        leave.stop();
        // The window goes first, while the menu is still open, which is the situation under test;
        // ending the menu afterwards lets the pending right click return.
        sawMenu = true;
        ::DestroyWindow(hwnd);
        ::EndMenu();
    });
    leave.start();
    ::SendMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    leave.stop();
    EXPECT_TRUE(sawMenu);
    EXPECT_FALSE(::IsWindow(list));
}

TEST_F(LinkFixture, TheBubbleMenuCopiesOnlyASelectionAndSelectsAll) {
    tagBubbleMessage text;
    text.contentType = 'T';
    text.newSerial = 1;
    text.senderId = kPeer;
    text.mainText = L"사진 보냈어요";
    chat->AddBubble(text);
    chat->ShowWindow(SW_SHOW);
    ASSERT_TRUE(testing_support::WaitFor([&] { return List().IsWindowVisible(); }));
    // Paints once so that the bubbles are laid out before the right click lands on them.
    testing_support::Grab(hwnd);
    struct Case {
        int item;  // the position clicked
        bool copyEnabled;
    };
    // The order is part of the test: choosing "select all" in the first pass makes the selection
    // that enables copying in the second.
    const Case cases[] = {
        {1, false},  // nothing selected: copy is greyed; select all
        {0, true},   // copy the selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<std::wstring> texts;
        std::vector<bool> enabled;
        QTimer script;
        script.setInterval(5);
        // Runs inside the menu's own message loop, since the right click below does not return
        // until the menu closes. It first notes the entries and then clicks the chosen one.
        QObject::connect(&script, &QTimer::timeout, [&] {
            HWND window = ::FindWindowW(L"#32768", nullptr);
            auto menu = window ? reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0)) : nullptr;
            // The rectangle can be read only once the menu exists and has its layout; until then
            // the callback returns and the next tick tries again.
            RECT item{};
            if (!menu || !::GetMenuItemRect(nullptr, menu, static_cast<UINT>(c.item), &item))
                return;
            script.stop();
            for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
                wchar_t text[64] = {};
                ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                texts.emplace_back(text);
                // An entry counts as enabled when its grey flag is not set.
                enabled.push_back(!(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED));
            }
            const POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            testing_support::Mouse(window, QEvent::MouseMove, middle, Qt::NoButton);
            testing_support::Mouse(window, QEvent::MouseButtonPress, middle, Qt::LeftButton);
            testing_support::Mouse(window, QEvent::MouseButtonRelease, middle, Qt::LeftButton);
        });
        script.start();
        // If the script never manages to click an entry, this closes the menu after a minute, so
        // the test fails on the empty lists instead of hanging.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
        safety.start(60000);
        List().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        testing_support::Pump();
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"복사", L"모두 선택"}));
        EXPECT_EQ(enabled, (std::vector<bool>{c.copyEnabled, true}));
    }
    // The picture and the document are in the list too, but selecting all yields just the text of
    // the message, and the same text has reached the clipboard.
    EXPECT_EQ(List().GetSelectedText(), L"사진 보냈어요");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), L"사진 보냈어요");
}

TEST_F(LinkFixture, ReceivedFilesOpenOnlyAsDataAndTheRestIsRefusedWithTheWarning) {
    // The warning must not be empty, because an empty text in the table below means that no box is
    // expected.
    const std::wstring unsafe = GetLangConfig().GetValue(L"lang.chatdialog.file.unsafe", L"").str();
    ASSERT_FALSE(unsafe.empty());
    struct Case {
        const char* what;
        std::wstring name;
        std::string bytes;
        bool executable;
        bool opens;
        std::wstring box;  // the text of the box shown, empty for none
    };
    // The name, the content and the file mode all count. notes.txt is refused for its "#!" start,
    // exec.png for its mode although it is a real picture, and README for having no extension
    // although it holds plain text.
    const Case cases[] = {
        {"picture", L"사진.png", PngBytes(), false, true, L""},
        {"picture in capitals", L"PHOTO.PNG", PngBytes(), false, true, L""},
        {"script", L"run.sh", "#!/bin/sh\necho hi\n", false, false, unsafe},
        {"script named as text", L"notes.txt", "#!/bin/sh\necho hi\n", false, false, unsafe},
        {"picture with the executable bit", L"exec.png", PngBytes(), true, false, unsafe},
        {"desktop entry", L"open.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n", false, false, unsafe},
        {"program", L"setup.exe", "MZ\x90\x00\x03", false, false, unsafe},
        {"no extension", L"README", "hello\n", false, false, unsafe},
        {"missing picture", L"gone.png", "", false, false, kFileNotFoundText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.documents.clear();
        const std::wstring path = downloads + c.name;
        // Empty bytes mean that the file is not created, which gives the missing picture its own
        // text instead of the warning.
        if (!c.bytes.empty())
            WriteFile(path, c.bytes);
        if (c.executable)
            ::chmod(WideToUtf8(path).c_str(), 0755);
        // The watch has to exist before the call, because a modal box holds OpenReceivedFile until
        // it is closed.
        ModalBoxWatch box;
        chat->OpenReceivedFile(path);
        EXPECT_EQ(desktop.documents.size(), c.opens ? 1u : 0u);
        // A box must appear exactly when a text is expected, so a file that opens must do so
        // without one.
        EXPECT_EQ(box.Seen(), !c.box.empty());
        EXPECT_EQ(box.Text().toStdWString(), c.box);
    }
}

}  // namespace
