// Sending from a chat window that has no connection: the send button's state, what the send command does with the
// input row (a message it cannot hand to the service shows as not sent), a blocked peer, clipboard items and the
// capture's coming and going.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <filesystem>
#include <fstream>

#include "chat/ChatMessages.h"
#include "chat/ClipboardHistory.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "platform/gdi/Gdi.h"
#include "res/Resource.h"
#include "stickers/StickerItem.h"
#include "stickers/StickerMngr.h"
#include "tests/chat/ChatSendTesting.h"
#include "tests/chat/ChatTransferTesting.h"
#include "tests/support/TempHome.h"
#include "tests/ui/UiTestSupport.h"

using chat_testing::ModalBoxWatch;
using chat_testing::NewestLowerLine;
using testing_support::WaitFor;

namespace {

const wchar_t kMe[] = L"+821012345678";
const wchar_t kPeer[] = L"+821023456789";
// Compared letter for letter with what the bubble shows, unlike the box texts further down, which
// are read from the language file; a change of the window's wording has to be repeated here.
const wchar_t kUnsent[] = L"전송하지 못했습니다.";

// A one-to-one room with its window, created as the main view creates it, for a logged-in user whose engine has
// no connection.
struct ChatSendFixture : ::testing::Test {
    // The order matters: the room is registered before the window is built, because the
    // constructor is given the record FindRoom returns. The last test also calls this by hand to
    // get a fresh window in the middle of a test.
    void SetUp() override {
        res::RegisterProgramResources();
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        CMyInfo::GetInstance()->OpenUser(kMe);
        GetRoomRegistry().OpenRoom(kPeer, L"이서연");
        chat = new CChatDlg(GetRoomRegistry().FindRoom(kPeer), nullptr, kPeer);
        ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
        // Kept apart from chat so that TearDown can ask whether the window still exists without
        // touching the object. The fixture never deletes chat itself, it only destroys the window.
        hwnd = chat->m_hWnd;
        chat->ShowWindow(SW_SHOW);
        probe = std::make_unique<ChatSendProbe>(chat);
        // The first layout is posted by the window itself.
        ASSERT_TRUE(WaitFor([&] { return probe->SendButton().IsWindowVisible(); }));
    }
    // The window goes before its room is removed, since it was built on that room's record. A test
    // may have destroyed the window already, and the last test runs this by hand too, so a second
    // run with no window left has to work.
    void TearDown() override {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        GetRoomRegistry().RemoveRoom(kPeer);
        // Needed after the blocked-peer test: the buddy store is process-wide, so the block would
        // otherwise still hold for the next test that opens this room.
        CBuddyMngr::GetInstance().RemoveBuddy(kPeer);
        CMyInfo::GetInstance()->Reset();
    }
    // What the user typed, as the box tells the window.
    void Type(const wchar_t* text) {
        // The notice is sent, not posted, so the button's state is settled when Type returns and a
        // test can check it without waiting.
        probe->Input().SetWindowText(text);
        chat->SendMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
    }
    // Goes to the window as a command instead of a mouse click on the button. SendMessage returns
    // after the command has been handled, so the bubbles and the box can be checked right away.
    void ClickSend() { chat->SendMessage(WM_COMMAND, kChatSendButtonId, 0); }
    CString InputText() {
        CString text;
        probe->Input().GetWindowText(text);
        return text;
    }
    // A sticker picture in the preview, as choosing one in the picker leaves it.
    void ChooseSticker() {
        // The file name is appended directly, so this relies on Folder ending its result in a
        // separator. A failed ASSERT below leaves only this helper, not the test that called it.
        const std::wstring path = TempHome::Folder(home.Data()) + L"sticker_01.png";
        QImage picture(70, 70, QImage::Format_ARGB32);
        picture.fill(Qt::magenta);
        ASSERT_TRUE(picture.save(QString::fromStdWString(path)));
        ASSERT_TRUE(probe->Sticker().SetStickerImage(path));
        // The key has the form caption, colon, file name, the same form the window builds when a
        // sticker is selected by message.
        probe->Sticker().SetStickerKey(L"s001:sticker_01.png");
    }

    // As a member it exists before SetUp opens the user and is removed only after TearDown, so the
    // folder outlives the window and its files.
    TempHome home;
    CChatDlg* chat = nullptr;
    HWND hwnd = nullptr;
    // Bound to one chat object; each SetUp replaces it together with the window.
    std::unique_ptr<ChatSendProbe> probe;
};

TEST_F(ChatSendFixture, TheSendButtonFollowsTheBoxAndThePreviewUntrimmed) {
    struct Case {
        const wchar_t* text;
        bool sticker;
        // What the window answers to UWM_CHAT_INPUT_CHANGED; the same value is expected of the
        // button, so the answer and the visible state cannot drift apart.
        LRESULT enabled;
    };
    const Case cases[] = {
        {L"", false, 0},
        {L"   ", false, 1},  // blanks enable it; sending them does nothing
        {L"가", false, 1},
        {L"", true, 1},
    };
    // One window serves all rows, so each row sets both the preview and the box. Without the
    // reset, a sticker left by one row would enable the button in the next.
    for (const Case& c : cases) {
        if (c.sticker)
            ChooseSticker();
        else
            probe->Sticker().SetStickerImage(L"");
        probe->Input().SetWindowText(c.text);
        EXPECT_EQ(chat->SendMessage(UWM_CHAT_INPUT_CHANGED, 0, 0), c.enabled) << WideToUtf8(c.text) << c.sticker;
        EXPECT_EQ(probe->SendButton().IsWindowEnabled() != FALSE, c.enabled == 1) << WideToUtf8(c.text) << c.sticker;
    }
}

TEST_F(ChatSendFixture, OneKeyOfAnyLayoutEnablesTheSendButton) {
    // The key as the desktop reports it: the XKB key code of its place (0 when it comes with no key).
    struct Case {
        const char* name;
        quint32 keycode;
        int qtKey;
        const char* text;
    };
    const Case cases[] = {
        {"Latin letter", 38, Qt::Key_A, "a"},
        {"Cyrillic letter", 42, 0x41F, "П"},
        {"Greek letter", 38, 0x391, "α"},
        {"accented letter", 11, Qt::Key_Eacute, "é"},
        {"accented letter with no key", 0, Qt::Key_Eacute, "é"},
        {"Hangul letter", 24, 0x3142, "ㅂ"},
        {"emoji", 8, 0x1F600, "😀"},
        {"heart", 0, 0x2764, "❤"},
    };
    probe->Input().SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from an empty box and a disabled button, so the enabling seen at its
        // end comes from that one key.
        Type(L"");
        testing_support::Pump();  // the notice the emptied box posted
        ASSERT_FALSE(probe->SendButton().IsWindowEnabled());
        testing_support::KeyAt(probe->Input().m_hWnd, c.keycode, c.qtKey, QString::fromUtf8(c.text));
        // Unlike Type, nothing here sends UWM_CHAT_INPUT_CHANGED: the button has to follow the
        // notice the box itself raises for the key.
        testing_support::Pump();
        EXPECT_EQ(InputText().str(), QString::fromUtf8(c.text).toStdWString());
        EXPECT_TRUE(probe->SendButton().IsWindowEnabled());
    }
}

TEST_F(ChatSendFixture, AStickerPickedInThePickerFillsThePreviewAndTheClosedPickerGoes) {
    CStickerMngr* stickers = CStickerMngr::GetInstance();
    const std::filesystem::path folder = home.Data() / "Sticker";
    std::filesystem::create_directories(folder / "pack");
    QImage picture(70, 70, QImage::Format_ARGB32);
    picture.fill(Qt::cyan);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "pack" / "pack_01.png").string())));
    // The sticker manager is shared by the whole process. The folder and the categories are set
    // before the picker opens, so that it finds the one pack, and are put back at the end.
    stickers->m_strDownloadedFolder = TempHome::Folder(folder);
    const std::vector<tagStickerCategory> saved = stickers->m_categories;
    tagStickerCategory pack;
    // Both names match the folder "pack" created above, which holds the picture.
    pack.categoryname = pack.stickers.categoryname = "pack";
    pack.categoryname_Android = "(pack)";
    pack.categoryprice = "1000";
    pack.installed = true;
    // Caption and file name of the single sticker. Joined by a colon they give the key expected
    // after the click, "(pack)01:pack_01.png".
    pack.stickers.captions = {{"(pack)01", "pack_01.png"}};
    stickers->m_categories = {pack};

    chat->ShowEmoticonPicker();
    CEmoticonWnd& picker = probe->Picker();
    ASSERT_TRUE(picker.GetSafeHwnd());
    EXPECT_TRUE(picker.IsWindowVisible());
    picker.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(120, 20));  // the sticker tab
    ASSERT_EQ(picker.m_listSticker.GetItemCount(), 1);
    // The list's click notice is built by hand, with item 0 as the clicked row. NMHDR is the first
    // member, so the same pointer serves the picker as the general header and as the full record.
    NMITEMACTIVATE click{};
    click.hdr = NMHDR{picker.m_listSticker.m_hWnd, CEmoticonWnd::kStickerListId, NM_CLICK};
    click.iItem = 0;
    picker.SendMessage(WM_NOTIFY, CEmoticonWnd::kStickerListId, reinterpret_cast<LPARAM>(&click));
    EXPECT_TRUE(probe->Sticker().HasSticker());
    EXPECT_EQ(probe->Sticker().GetStickerKey(), L"(pack)01:pack_01.png");

    // Deactivated, the picker asks its chat window, which ends it; the chosen sticker stays in the preview.
    picker.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    // The picker's window does not have to be gone when the message returns, hence the wait. The
    // picker object is still there afterwards and just has no window handle.
    EXPECT_TRUE(WaitFor([&] { return picker.GetSafeHwnd() == nullptr; }));
    EXPECT_TRUE(probe->Sticker().HasSticker());
    stickers->m_categories = saved;
    stickers->m_strDownloadedFolder.clear();
}

TEST_F(ChatSendFixture, AChosenStickerFillsThePreviewWithItsKeyAndOneThatIsNotThereChangesNothing) {
    CStickerMngr* stickers = CStickerMngr::GetInstance();
    const std::wstring folder = TempHome::Folder(home.Data());
    QImage picture(70, 70, QImage::Format_ARGB32);
    picture.fill(Qt::cyan);
    ASSERT_TRUE(picture.save(QString::fromStdWString(folder + L"s002_05.png")));
    // The window looks for the chosen file here. Only s002_05.png exists, so s002_06 stands for a
    // sticker whose picture cannot be found.
    stickers->m_strTempFolder = folder;
    CRect before;
    probe->Input().GetWindowRect(&before);

    tagStickerItem missing;
    missing.caption = L"s002_06";
    missing.fileName = L"s002_06.png";
    chat->SendMessage(UWM_CHAT_SELECT_STICKER, reinterpret_cast<WPARAM>(&missing), 0);
    // A selection without a record must be ignored as well.
    chat->SendMessage(UWM_CHAT_SELECT_STICKER, 0, 0);
    EXPECT_FALSE(probe->Sticker().HasSticker());

    tagStickerItem chosen;
    chosen.caption = L"s002_05";
    chosen.fileName = L"s002_05.png";
    chat->SendMessage(UWM_CHAT_SELECT_STICKER, reinterpret_cast<WPARAM>(&chosen), 0);
    EXPECT_TRUE(probe->Sticker().HasSticker());
    EXPECT_EQ(probe->Sticker().GetStickerKey(), L"s002_05:s002_05.png");
    // The box makes room for the preview, and the posted change enables the button.
    CRect after;
    probe->Input().GetWindowRect(&after);
    EXPECT_EQ(after.left - before.left, 56);
    EXPECT_TRUE(WaitFor([&] { return probe->SendButton().IsWindowEnabled() != FALSE; }));

    chat->SendMessage(UWM_STICKER_INPUT_CANCEL, 0, 0);
    EXPECT_FALSE(probe->Sticker().HasSticker());
    probe->Input().GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_TRUE(WaitFor([&] { return probe->SendButton().IsWindowEnabled() == FALSE; }));
    // The manager outlives this test, while the folder goes with the temporary home.
    stickers->m_strTempFolder.clear();
}

TEST_F(ChatSendFixture, AMessageTheEngineCannotSendShowsTrimmedAndMarkedNotSent) {
    Type(L"  안녕하세요  ");
    ClickSend();
    // An ASSERT, because the next line takes item 0 and must not run on an empty list.
    ASSERT_EQ(probe->Bubbles().GetCount(), 1);
    const CBubbleItem* bubble = probe->Bubbles().GetItem(0);
    // The text is searched for, not compared whole, so other content of the message text does not
    // matter here. The next check looks for the two leading blanks that were typed.
    EXPECT_NE(bubble->MessageText().find(L"안녕하세요"), std::wstring::npos);
    EXPECT_EQ(bubble->MessageText().find(L"  안녕"), std::wstring::npos) << "trimmed";
    EXPECT_EQ(bubble->sideText, kUnsent);
    EXPECT_EQ(InputText(), L"");

    // A sticker keeps its text in the lower line and gets the notice under it; the preview empties.
    ChooseSticker();
    Type(L"(미소)");
    ClickSend();
    ASSERT_EQ(probe->Bubbles().GetCount(), 2);
    EXPECT_EQ(NewestLowerLine(probe->Bubbles()), std::wstring(L"(미소)\r\n") + kUnsent);
    EXPECT_FALSE(probe->Sticker().HasSticker());
    EXPECT_EQ(InputText(), L"");
}

TEST_F(ChatSendFixture, BlanksAloneSendNothingAndStayInTheBox) {
    Type(L"   ");
    // Shows that the button is no guard here: it is enabled for blanks, so it is the send command
    // that has to refuse them.
    ASSERT_TRUE(probe->SendButton().IsWindowEnabled());
    ClickSend();
    EXPECT_EQ(probe->Bubbles().GetCount(), 0);
    EXPECT_EQ(InputText(), L"   ");
}

TEST_F(ChatSendFixture, ABlockedPeerIsToldAndNothingIsSentNorCaptured) {
    // Handed over to the buddy manager below; the test does not delete it.
    auto* buddies = new BuddyMap;
    tagBuddyInfo peer;
    peer.key = kPeer;
    peer.name = L"이서연";
    peer.flags = BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND | BUDDY_FLAG_BLOCKED;
    buddies->emplace(peer.key, peer);
    CBuddyMngr::GetInstance().MergeLoadedBuddies(buddies);
    const CString blocked = GetLangConfig().GetValue(L"lang.chatdialog.blockmessage2", L"");
    // A missing language entry would give an empty text, and comparing two empty texts would prove
    // nothing.
    ASSERT_FALSE(blocked.IsEmpty());

    Type(L"안녕");
    // Set up before the click: the box is modal, so the send command does not return while it is
    // open, and a watch created afterwards would come too late.
    ModalBoxWatch onSend;
    ClickSend();
    EXPECT_TRUE(onSend.Seen());
    EXPECT_EQ(onSend.Text().toStdWString(), blocked.str());
    EXPECT_EQ(probe->Bubbles().GetCount(), 0);
    EXPECT_EQ(InputText(), L"안녕");

    ModalBoxWatch onCapture;
    chat->StartCapture();
    EXPECT_TRUE(onCapture.Seen());
    EXPECT_TRUE(chat->IsWindowVisible()) << "nothing is hidden";
    // The refusal comes before any overlay is created, not just before it is shown.
    EXPECT_EQ(probe->Capture(), nullptr);
}

TEST_F(ChatSendFixture, ClipboardTextGoesIntoTheBoxAndAPictureIsSavedAsItsOwnFile) {
    CClipboardHistory* history = CClipboardHistory::GetInstance();
    const int text = history->AddText(L"붙여 넣을 글");
    // A picture copied in another program, with a text beside it: the history keeps the picture.
    QImage copied(20, 20, QImage::Format_ARGB32);
    copied.fill(Qt::green);
    auto* mime = new QMimeData;
    mime->setImageData(copied);
    mime->setText(QStringLiteral("그림 설명"));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    history->CaptureClipboard(nullptr);
    // New entries go to the end of the history, so the last one is the picture just copied. The
    // kind shows that the picture won over the text beside it.
    ASSERT_EQ(history->m_items.back()->kind, CF_BITMAP);
    const int picture = history->m_items.back()->id;
    ASSERT_GE(text, 0);
    EXPECT_NE(picture, text);

    chat->SendMessage(UWM_CLIPBOARD_SEND_ITEM, text, 0);
    EXPECT_EQ(InputText(), L"붙여 넣을 글");
    chat->SendMessage(UWM_CLIPBOARD_SEND_ITEM, picture + 1000, 0);  // no such item
    EXPECT_EQ(InputText(), L"붙여 넣을 글");

    std::wstring tempFolder = CMyInfo::GetInstance()->GetUserFolder(L"temp").str();
    tempFolder.pop_back();  // the folder text ends in its separator
    const std::filesystem::path temp(WideToUtf8(tempFolder));
    // The file server is asked for and never answers: the pictures wait for their upload, which deletes them.
    ChatTransferProbe transfers(chat);
    // Sent twice with no wait between, so both files are written at nearly the same time and a
    // name taken from the clock in seconds would collide.
    chat->SendMessage(UWM_CLIPBOARD_SEND_ITEM, picture, 0);
    chat->SendMessage(UWM_CLIPBOARD_SEND_ITEM, picture, 0);
    EXPECT_EQ(transfers.Uploads().size(), 2u);
    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 2u) << "one file per picture sent, even within a second";
    for (const auto& path : saved)
        EXPECT_EQ(QImage(QString::fromStdString(path.string())).size(), QSize(20, 20));

    // A temp folder that cannot take the file: the user is told and no file is sent.
    std::filesystem::remove_all(temp);
    // The unnamed stream closes at the end of the statement, leaving a plain file under the
    // folder's name, so no picture can be created below that path.
    std::ofstream(temp.string()) << "not a folder";
    const CString failure = GetLangConfig().GetValue(L"lang.chatdialog.clipboard.savefail", L"");
    ModalBoxWatch onFailure;
    chat->SendMessage(UWM_CLIPBOARD_SEND_ITEM, picture, 0);
    EXPECT_TRUE(onFailure.Seen());
    EXPECT_EQ(onFailure.Text().toStdWString(), failure.str());
    std::filesystem::remove(temp);
    history->m_items.clear();
}

TEST_F(ChatSendFixture, ACaptureHidesTheWindowUntilItEndsAndAFailureIsTold) {
    chat->StartCapture();
    EXPECT_FALSE(chat->IsWindowVisible());
    ASSERT_TRUE(WaitFor([&] { return probe->Capture() && probe->Capture()->IsWindowVisible(); }));
    CCaptureWnd* overlay = probe->Capture();

    // The result is sent straight to the chat window in place of the overlay; 2 means cancelled
    // and brings up no failure box, while 0 below reports a failure.
    chat->SendMessage(UWM_CAPTURE_DONE, 2, 0);  // cancelled
    EXPECT_TRUE(chat->IsWindowVisible());
    EXPECT_FALSE(overlay->IsWindowVisible());

    chat->StartCapture();
    ASSERT_TRUE(WaitFor([&] { return overlay->IsWindowVisible(); }));
    EXPECT_EQ(probe->Capture(), overlay) << "one overlay per window";
    ModalBoxWatch onFailure;
    chat->SendMessage(UWM_CAPTURE_DONE, 0, 0);
    EXPECT_TRUE(onFailure.Seen());
    EXPECT_EQ(onFailure.Text().toStdWString(), GetLangConfig().GetValue(L"lang.chatdialog.capture.fail", L"").str());
    EXPECT_TRUE(chat->IsWindowVisible());
}

TEST_F(ChatSendFixture, ACaptureBringsBackOnlyAMainWindowThatWasVisibleAlsoWhenTheChatWindowGoesDuringIt) {
    ui_testing::RecorderWnd main;
    ASSERT_TRUE(main.CreateTopLevel(CRect(600, 100, 900, 500), WS_POPUP));
    // Declared after main, so it ends first and the main window is no longer registered when main
    // itself is destroyed.
    ui_testing::MainWindowScope mainScope(&main);
    struct Case {
        const char* name;
        int mainShow;      // before the capture
        bool destroyChat;  // the user is taken out of the room during the capture
        bool mainVisibleAfter;
    };
    const Case cases[] = {
        {"visible", SW_SHOW, false, true},
        {"closed to the tray", SW_HIDE, false, false},
        {"visible, chat window gone", SW_SHOW, true, true},
        {"closed to the tray, chat window gone", SW_HIDE, true, false},
    };
    for (const Case& c : cases) {
        // The first three rows share the fixture's window. The third destroys it and tears the
        // fixture down, so the fourth finds no window and builds a new one.
        if (!::IsWindow(hwnd))
            SetUp();
        // Set anew in each row, because the capture before it has hidden the main window or
        // brought it back.
        main.ShowWindow(c.mainShow);
        chat->StartCapture();
        EXPECT_FALSE(main.IsWindowVisible()) << c.name;
        ASSERT_TRUE(WaitFor([&] { return probe->Capture() && probe->Capture()->IsWindowVisible(); })) << c.name;
        if (c.destroyChat) {
            ::DestroyWindow(hwnd);
            // Lets whatever the destroyed window posted arrive before the main window is checked.
            // No UWM_CAPTURE_DONE comes in these rows, so the window's end alone has to bring the
            // main window back.
            testing_support::Pump();
        } else {
            chat->SendMessage(UWM_CAPTURE_DONE, 2, 0);  // cancelled
        }
        EXPECT_EQ(main.IsWindowVisible() != FALSE, c.mainVisibleAfter) << c.name;
        EXPECT_FALSE(main.IsIconic()) << c.name;
        // Clears the room and user so that SetUp can run again. After the last row the framework
        // calls TearDown once more.
        if (c.destroyChat)
            TearDown();
    }
}

}  // namespace
