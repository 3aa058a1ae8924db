// Receiving messages in a real room window after a real login against vorbel-devserver, the other account acting
// through the service's control interface: bubbles, the chat list's preview and unread count, the alarm sound,
// flashing, read notices, the quick view, and content that must show as text.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

#include "bubbles/BubbleItem.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/BubbleMessage.h"
#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/MessageRecords.h"
#include "messaging/NameNumberPair.h"
#include "res/Resource.h"
#include "tests/e2e/ChatReceiveProbe.h"
#include "stickers/StickerMngr.h"
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

namespace {

using e2e_testing::LoginDriver;
using mainview_testing::ChatOf;
using vorbel_test::DevServerProcess;
using vorbel_test::PumpUntil;
using P = ChatReceiveProbe;

const wchar_t kKim[] = L"+821012345678";
const wchar_t kLee[] = L"+821023456789";
const wchar_t kPark[] = L"+821034567890";
const wchar_t kChoi[] = L"+821045678900";

std::string Narrow(const std::wstring& text) {
    return WideToUtf8(text);
}

class ChatReceiveEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterProgramResources();
        m_savedSkin = theApp.m_strSkinFolder;
        m_savedTemp = theApp.m_strTempFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        std::filesystem::create_directories(m_home.Data() / "Temp");
        theApp.m_strTempFolder = TempHome::Folder(m_home.Data() / "Temp").c_str();
        CResManager::GetInstance()->Load();
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        m_server = std::make_unique<DevServerProcess>();
        ASSERT_TRUE(m_server->Started());
        CMyInfo::GetInstance()->OpenUser(kKim);
        m_host.CreateTopLevel(CRect(0, 0, 320, 640));
        ASSERT_TRUE(m_view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 640), &m_host, 1));
        m_login = std::make_unique<LoginDriver>(*m_server, m_view);
        m_login->onMainViewShown = [this] {
            m_view.m_rcChatWnd = CRect(200, 120, 500, 570);
            m_view.m_ptCascade = CPoint(200, 120);
            m_view.m_nScreenWidth = 1920;
            m_view.m_nScreenHeight = 1080;
        };
        ASSERT_TRUE(LoginDriver::Handler().Connect());
        ASSERT_TRUE(PumpUntil([&] { return m_login->roomsLoaded || m_login->failed; }, 20000));
        ASSERT_FALSE(m_login->failed);
        // Both alarms on (the login read the user's settings).
        CUserSetting* settings = CUserSetting::GetInstance();
        settings->m_newMessageAlarm = 1;
        settings->m_soundAlarm = 1;
    }

    void TearDown() override {
        if (m_login) {
            EXPECT_TRUE(PumpUntil([&] { return mainview_testing::PhotosSettled(m_view); }, 180000));
            m_view.ResetAtLogout(FALSE);
            m_login.reset();
        }
        if (m_view.m_hWnd)
            m_view.DestroyWindow();
        CMyInfo::GetInstance()->Reset();
        CResManager::GetInstance()->Release();
        CVorbelListCtrl::ReleaseSharedCaches();
        theApp.m_strSkinFolder = m_savedSkin;
        theApp.m_strTempFolder = m_savedTemp;
    }

    // The user acts through the service as if it had sent the line from its own client.
    void Act(const wchar_t* user, const std::wstring& line) {
        ASSERT_EQ(m_server->Control("ACT " + Narrow(user) + " " + Narrow(line)), "OK");
    }
    // The room's window once it shows that many bubbles, or null.
    CChatDlg* WaitForBubbles(const std::wstring& roomId, int count) {
        CChatDlg* chat = nullptr;
        PumpUntil(
            [&] {
                chat = ChatOf(roomId);
                return chat && P::List(*chat).GetCount() >= count;
            },
            10000);
        return chat && P::List(*chat).GetCount() >= count ? chat : nullptr;
    }
    // The oldest line of the user's client starting with the prefix that no earlier call took, or "" when none
    // comes within the time.
    std::string ClientLine(const wchar_t* user, const std::string& prefix, int timeoutMs) {
        const std::string answer = m_server->Control(
            "WAITLINE " + Narrow(user) + " " + std::to_string(timeoutMs) + " " + prefix, timeoutMs + 60000);
        return answer.rfind("OK ", 0) == 0 ? answer.substr(3) : std::string();
    }
    static std::wstring Main(CChatDlg& chat, int index) { return P::List(chat).GetItem(index)->MessageText(); }
    static std::wstring Lower(CChatDlg& chat, int index) { return P::List(chat).GetItem(index)->sideText; }
    const tagRoomState* RoomState(const std::wstring& roomId) { return m_view.m_wndChatList.FindRoomState(roomId); }
    std::wstring Preview(const std::wstring& roomId) {
        const GroupListEntry* item = m_view.m_wndChatList.FindRoomItem(roomId);
        return item ? item->strSubText.GetString() : L"(no entry)";
    }
    void BringToFront(CChatDlg& chat) {
        // Another window first, so that the chat window's activation is a change it hears of.
        SendBehind(chat, m_host);
        chat.ShowWindow(SW_RESTORE);
        ::SetForegroundWindow(chat.m_hWnd);
        vorbel_test::PumpUntil([&] { return ::GetForegroundWindow() == chat.m_hWnd; }, 3000);
    }
    static void SendBehind(CChatDlg& chat, ui_testing::RecorderWnd& other) {
        ::SetForegroundWindow(other.m_hWnd);
        vorbel_test::PumpUntil([&] { return ::GetForegroundWindow() != chat.m_hWnd; }, 3000);
    }

    TempHome m_home;
    std::unique_ptr<DevServerProcess> m_server;
    ui_testing::RecorderWnd m_host;
    CVorbelMainView m_view;
    std::unique_ptr<LoginDriver> m_login;
    P::SoundListener m_sounds;
    const std::vector<std::wstring>& Sounds() const { return P::SoundListener::Played(); }
    static bool FlashingNow(const CChatDlg& chat) { return platform::IsWindowFlashing(chat.m_hWnd); }

private:
    CString m_savedSkin, m_savedTemp;
};

TEST_F(ChatReceiveEndToEnd, ATextBehindCountsAndFlashesUntilActivationAndInFrontIsReadAtOnce) {
    Act(kLee, L"M:+821012345678:1:T:안녕하세요");
    CChatDlg* chat = WaitForBubbles(kLee, 1);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->IsIconic()) << "the window opened for the message is minimised";
    EXPECT_EQ(Main(*chat, 0), L"안녕하세요");
    EXPECT_EQ(P::List(*chat).GetItem(0)->senderId, kLee);
    EXPECT_EQ(P::Serial(*chat), 1);
    EXPECT_EQ(P::Unread(*chat), 1);
    EXPECT_EQ(Preview(kLee), L"안녕하세요");
    ASSERT_NE(RoomState(kLee), nullptr);
    EXPECT_EQ(RoomState(kLee)->nUnread, 1);
    EXPECT_EQ(ClientLine(kKim, "N:", 300), "") << "nothing was read";

    // Behind another window: counted, one alarm sound, flashing.
    SendBehind(*chat, m_host);
    P::SoundListener::Played().clear();
    P::Format(*chat).crTextColor = RGB(10, 20, 30);  // bubbles take the colour and weight of the chat format
    P::Format(*chat).dwEffects |= CFE_BOLD;
    Act(kLee, L"M:+821012345678:2:T:반가워요");
    ASSERT_NE(WaitForBubbles(kLee, 2), nullptr);
    EXPECT_EQ(P::List(*chat).GetItem(1)->textColor, RGB(10, 20, 30));
    LOGFONTW font{};
    ASSERT_NE(::GetObjectW(P::List(*chat).GetItem(1)->font, sizeof font, &font), 0);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(P::Unread(*chat), 2);
    EXPECT_EQ(RoomState(kLee)->nUnread, 2);
    EXPECT_EQ(Preview(kLee), L"반가워요");
    EXPECT_EQ(P::Flashing(*chat), 1);
    EXPECT_TRUE(FlashingNow(*chat));
    const CUserSetting* settings = CUserSetting::GetInstance();
    EXPECT_EQ(Sounds(), std::vector<std::wstring>{(theApp.m_strSoundFolder + settings->m_alarmSoundFile).GetString()});

    // Spaces only: one more bubble and count, no sound.
    Act(kLee, L"M:+821012345678:3:T:   ");
    ASSERT_NE(WaitForBubbles(kLee, 3), nullptr);
    EXPECT_EQ(P::Unread(*chat), 3);
    EXPECT_EQ(RoomState(kLee)->nUnread, 3);
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_TRUE(FlashingNow(*chat));
    EXPECT_EQ(ClientLine(kKim, "N:", 300), "") << "nothing was read";

    // Activation stops the flashing (also when the user has turned the alarm off meanwhile), clears the count and
    // reads the room.
    CUserSetting::GetInstance()->m_newMessageAlarm = 0;
    BringToFront(*chat);
    ASSERT_EQ(::GetForegroundWindow(), chat->m_hWnd);
    EXPECT_EQ(P::Flashing(*chat), 0);
    EXPECT_FALSE(FlashingNow(*chat));
    EXPECT_EQ(P::Unread(*chat), 0);
    EXPECT_EQ(RoomState(kLee)->nUnread, 0);
    EXPECT_EQ(ClientLine(kKim, "N:", 60000).rfind("N:+821023456789", 0), 0u);

    // In front: no count, no flashing, and the room is read at once.
    Act(kLee, L"M:+821012345678:4:T:잘 지내요?");
    ASSERT_NE(WaitForBubbles(kLee, 4), nullptr);
    EXPECT_EQ(P::Unread(*chat), 0);
    EXPECT_EQ(RoomState(kLee)->nUnread, 0);
    EXPECT_EQ(P::Flashing(*chat), 0);
    EXPECT_FALSE(FlashingNow(*chat));
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Preview(kLee), L"잘 지내요?");
    EXPECT_EQ(ClientLine(kKim, "N:", 60000).rfind("N:+821023456789", 0), 0u);
}

TEST_F(ChatReceiveEndToEnd, AGroupRoomInFrontSendsNoReadNoticeAndBelievesOnlyItsMembers) {
    Act(kLee, L"G:room-demo-1:1_+821023456789:x:T:토요일에 봐요");
    CChatDlg* chat = WaitForBubbles(L"room-demo-1", 1);
    ASSERT_NE(chat, nullptr);
    BringToFront(*chat);
    ClientLine(kKim, "N:", 300);  // what activation may have sent
    Act(kPark, L"G:room-demo-1:2_+821034567890:x:T:좋아요");
    ASSERT_NE(WaitForBubbles(L"room-demo-1", 2), nullptr);
    EXPECT_EQ(P::List(*chat).GetItem(1)->senderId, kPark);
    EXPECT_EQ(P::Unread(*chat), 0);
    EXPECT_EQ(ClientLine(kKim, "N:", 300), "") << "group rooms are not read aloud";

    // A message naming a sender who is not in the room (as a forged line would) shows that id, not a friend.
    tagMessageHeader header;
    header.roomId = L"room-demo-1";
    header.stamp = L"3";
    header.senderId = kChoi;
    header.senderName = L"박지호";
    header.contentType = 'T';
    tagTextMessage text{&header, L"누구게?"};
    chat->SendMessage(UWM_ROOM_TEXT_RECEIVED, reinterpret_cast<WPARAM>(&text), reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(P::List(*chat).GetCount(), 3);
    EXPECT_EQ(P::List(*chat).GetItem(2)->senderId, kChoi);
    EXPECT_EQ(chat->GetSenderName(header), kChoi);
    EXPECT_EQ(std::wstring(P::List(*chat).GetSenderName(kChoi, P::List(*chat).GetItem(2)).GetString()), kChoi);
    // A member is named as this client knows him.
    header.senderId = kPark;
    header.senderName = L"someone else";
    EXPECT_EQ(chat->GetSenderName(header), GetRoomRegistry().GetMemberName(L"room-demo-1", kPark));
}

TEST_F(ChatReceiveEndToEnd, TheMemoRoomNeverCountsAndNoticesFlashWithoutCountingOrSound) {
    // The memo room: the room whose only other party is the user. Nothing reaches it from the service (the user's
    // own lines come back as echoes), so a message is handed to its window as the engine would.
    tagMessageHeader header;
    header.roomId = kKim;
    header.senderId = kLee;
    header.senderName = L"김민준";
    header.contentType = 'T';
    m_view.SendMessage(UWM_ROOM_OPEN_FOR_MESSAGE, reinterpret_cast<WPARAM>(&header));
    CChatDlg* memo = ChatOf(kKim);
    ASSERT_NE(memo, nullptr);
    ASSERT_TRUE(memo->IsMemoRoom());
    ASSERT_TRUE(memo->IsIconic());
    tagTextMessage text{&header, L"메모"};
    memo->SendMessage(UWM_ROOM_TEXT_RECEIVED, reinterpret_cast<WPARAM>(&text), reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(P::List(*memo).GetCount(), 1);
    EXPECT_EQ(Preview(kKim), L"메모");
    ASSERT_NE(RoomState(kKim), nullptr);
    EXPECT_EQ(RoomState(kKim)->nUnread, 0);

    Act(kLee, L"M:+821012345678:1:T:hi");
    CChatDlg* chat = WaitForBubbles(kLee, 1);
    ASSERT_NE(chat, nullptr);
    BringToFront(*chat);
    SendBehind(*chat, m_host);
    const std::wstring preview = Preview(kLee);
    const std::size_t sounds = Sounds().size();
    tagBubbleMessage notice;
    notice.contentType = kContentNotice;
    notice.secondText = L"이서연님이 나갔습니다.";
    chat->AddBubble(notice);
    EXPECT_EQ(P::List(*chat).GetCount(), 2);
    EXPECT_EQ(P::List(*chat).GetItem(1)->notice, L"이서연님이 나갔습니다.");
    EXPECT_EQ(P::Unread(*chat), 0);
    EXPECT_EQ(Preview(kLee), preview);
    EXPECT_EQ(Sounds().size(), sounds);
    EXPECT_EQ(P::Flashing(*chat), 1);
    EXPECT_TRUE(FlashingNow(*chat));
}

TEST_F(ChatReceiveEndToEnd, TheQuickViewShowsNewsWhileScrolledUpAndClosesAtTheBottomOrOnClick) {
    Act(kLee, L"M:+821012345678:1:T:first");
    CChatDlg* chat = WaitForBubbles(kLee, 1);
    ASSERT_NE(chat, nullptr);
    const tagBuddyInfo* lee = CBuddyMngr::GetInstance().FindBuddy(kLee);
    ASSERT_NE(lee, nullptr);
    // The list reports that the user scrolled up.
    chat->SendMessage(UWM_BUBBLE_SCROLLED, 1, 0);
    Act(kLee, L"M:+821012345678:2:T:line one\\nline two");
    ASSERT_NE(WaitForBubbles(kLee, 2), nullptr);
    EXPECT_EQ(std::wstring(P::QuickView(*chat).GetString()), lee->name + L" : line oneline two");
    // Back at the bottom: closed.
    chat->SendMessage(UWM_BUBBLE_SCROLLED, 0, 0);
    EXPECT_TRUE(P::QuickView(*chat).IsEmpty());
    EXPECT_EQ(P::List(*chat).GetAutoScroll(), 1);

    chat->SendMessage(UWM_BUBBLE_SCROLLED, 1, 0);
    Act(kLee, L"M:+821012345678:3:T:third");
    ASSERT_NE(WaitForBubbles(kLee, 3), nullptr);
    EXPECT_EQ(std::wstring(P::QuickView(*chat).GetString()), lee->name + L" : third");
    // A click on the bar: back to the newest message, closed.
    chat->SendMessage(WM_COMMAND, MAKEWPARAM(kChatQuickViewId, 0), 0);
    EXPECT_TRUE(P::QuickView(*chat).IsEmpty());
    EXPECT_EQ(P::List(*chat).GetAutoScroll(), 1);

    // What the user sends sticks the list to the bottom and closes the bar, and counts as nothing unseen.
    chat->SendMessage(UWM_BUBBLE_SCROLLED, 1, 0);
    Act(kLee, L"M:+821012345678:4:T:fourth");
    ASSERT_NE(WaitForBubbles(kLee, 4), nullptr);
    ASSERT_FALSE(P::QuickView(*chat).IsEmpty());
    const int unread = P::Unread(*chat);
    tagBubbleMessage mine;
    mine.contentType = kContentText;
    mine.newSerial = 1;
    mine.own = 1;
    mine.mainText = L"mine";
    mine.senderId = kKim;
    EXPECT_EQ(chat->AddBubble(mine), 5);
    EXPECT_EQ(P::List(*chat).GetAutoScroll(), 1);
    EXPECT_TRUE(P::QuickView(*chat).IsEmpty());
    EXPECT_EQ(P::Unread(*chat), unread);
}

TEST_F(ChatReceiveEndToEnd, HostileTextLinksMapsAndContactsShowAsTextWithTheirOwnMarkupOnly) {
    const std::wstring hostile =
        L"<b>굵게</b> <button href=\"folder:/etc\" text=\"열기\"/> <img src=\"/etc/hostname\"> &lt;i&gt; (smile";
    Act(kLee, L"M:+821012345678:1:T:" + hostile);
    CChatDlg* chat = WaitForBubbles(kLee, 1);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(Main(*chat, 0), std::wstring(MakeReceivedTextMarkup(hostile.c_str()).GetString()));
    EXPECT_EQ(Preview(kLee), hostile);

    // A link without url: its name is the label; the preview is the name, a space and the content word.
    Act(kLee, L"M:+821012345678:2:3:{\"name\":\"오늘의 <뉴스>\",\"type\":\"news\",\"thumbnail\":\"ftp://x/t.png\"}");
    ASSERT_NE(WaitForBubbles(kLee, 2), nullptr);
    EXPECT_EQ(Lower(*chat, 1), L"<a href=\"link:\">오늘의 &lt;뉴스&gt;</a>");
    EXPECT_EQ(Preview(kLee),
              L"오늘의 <뉴스> " + std::wstring(GetLangConfig().GetValue(L"lang.chatdialog.content.content", L"")));

    // A map: the address after the map host, six decimals each.
    Act(kLee,
        L"M:+821012345678:3:M:{\"longitude\":126.978,\"latitude\":37.5665,\"fileName\":\"\","
        L"\"description\":\"시청 <앞>\"}");
    ASSERT_NE(WaitForBubbles(kLee, 3), nullptr);
    const std::wstring map = Lower(*chat, 2);
    EXPECT_EQ(map.rfind(L"시청 &lt;앞&gt;\n<button href=\"link:", 0), 0u) << Narrow(map);
    EXPECT_NE(map.find(L"/?ll=37.566500,126.978000&amp;t=m&amp;z=17\""), std::wstring::npos) << Narrow(map);

    // A contact card.
    Act(kLee, L"M:+821012345678:4:C:{\"name\":\"엄마 <3\",\"phoneNumber\":\"010-1234-5678\"}");
    ASSERT_NE(WaitForBubbles(kLee, 4), nullptr);
    EXPECT_EQ(Main(*chat, 3), L"엄마 &lt;3 010-1234-5678");
    EXPECT_EQ(Preview(kLee), L"엄마 <3 010-1234-5678");
    EXPECT_EQ(P::Serial(*chat), 4);
}

TEST_F(ChatReceiveEndToEnd, ALinkThumbnailFromTheServiceHostReplacesThePictureOfItsBubble) {
    vorbel_test::ScriptedHttpServer thumbnails([](const vorbel_test::HttpExchange&) {
        return vorbel_test::HttpReply{vorbel_test::ScriptedHttpServer::Response(200, "\x89PNG thumbnail")};
    });
    const std::wstring url = Utf8ToWide(thumbnails.BaseUrl()) + L"/t.png";
    Act(kLee, L"M:+821012345678:1:3:{\"name\":\"n\",\"thumbnail\":\"" + url + L"\",\"link\":\"http://example.com/a\"}");
    CChatDlg* chat = WaitForBubbles(kLee, 1);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(Lower(*chat, 0), L"<a href=\"link:http://example.com/a\">http://example.com/a</a>");
    ASSERT_TRUE(PumpUntil([&] { return Main(*chat, 0).find(L".VorbelThumb") != std::wstring::npos; }, 10000));
    const std::wstring picture = Main(*chat, 0);
    const std::size_t from = picture.find(L"src=\"") + 5;
    const std::filesystem::path file(Narrow(picture.substr(from, picture.find(L'"', from) - from)));
    EXPECT_EQ(file.parent_path(), m_home.Data() / "Temp");
    EXPECT_EQ(std::filesystem::file_size(file), 14u);
}

TEST_F(ChatReceiveEndToEnd, RichTextAndStickersShowTheInstalledStickerWithItsCaptionOrElseTheirText) {
    // One installed built-in category with one sticker.
    const std::filesystem::path stickers = m_home.Data() / "sticker";
    std::filesystem::create_directories(stickers / "bear");
    QImage(40, 40, QImage::Format_ARGB32).save(QString::fromStdString((stickers / "bear" / "bear_01.png").string()));
    const CString savedStickerFolder = theApp.m_strStickerFolder;
    theApp.m_strStickerFolder = TempHome::Folder(stickers).c_str();
    CStickerMngr* manager = CStickerMngr::GetInstance();
    const auto savedCategories = manager->m_categories;
    tagStickerCategory bear;
    bear.categoryname = "bear";
    bear.categoryname_Android = "(bear)";
    bear.categoryprice = "default";
    bear.installed = true;
    bear.stickers.captions["(bear)hi"] = "bear_01.png";
    manager->m_categories = {bear};
    const std::wstring picture = TempHome::Folder(stickers) + L"bear/bear_01.png";

    Act(kLee, L"M:+821012345678:1:R:(bear)hi\\n반가워 <b>");
    CChatDlg* chat = WaitForBubbles(kLee, 1);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(Main(*chat, 0), std::wstring(MakeStickerMarkup(picture.c_str()).GetString()));
    EXPECT_EQ(Lower(*chat, 0), L"반가워 &lt;b&gt;");
    EXPECT_EQ(Preview(kLee), std::wstring(GetLangConfig().GetValue(L"lang.chatdialog.content.sticker", L"")));

    // No such sticker: the whole text, as text.
    Act(kLee, L"M:+821012345678:2:R:(bear)bye\\n또 봐");
    ASSERT_NE(WaitForBubbles(kLee, 2), nullptr);
    EXPECT_EQ(Main(*chat, 1), L"(bear)bye\n또 봐");
    EXPECT_EQ(Lower(*chat, 1), L"");

    // A sticker message: the sticker with its text, or, when the sticker is not here, its text alone.
    Act(kLee, L"M:+821012345678:3:S:(bear)hi:bear_01.png:R:좋아");
    ASSERT_NE(WaitForBubbles(kLee, 3), nullptr);
    EXPECT_EQ(Main(*chat, 2), std::wstring(MakeStickerMarkup(picture.c_str()).GetString()));
    EXPECT_EQ(Lower(*chat, 2), L"좋아");
    // A sticker of a category that is not here is asked of the sticker file server. One the server does not have,
    // or whose file name is refused, still shows what the message said: its caption, or its code without one.
    struct Unfetchable {
        const wchar_t* line;
        const wchar_t* shown;
    };
    const Unfetchable unfetchable[] = {
        {L"M:+821012345678:4:S:(cat)hi:cat_01.png:R:야옹 <i>", L"야옹 &lt;i&gt;"},
        {L"M:+821012345678:5:S:(cat)bye:cat_02.png:R:", L"(cat)bye"},
        {L"M:+821012345678:6:S:(cat)sly:../cat.png:R:몰래", L"몰래"},
    };
    int count = 3;
    for (const Unfetchable& u : unfetchable) {
        SCOPED_TRACE(Narrow(u.line));
        Act(kLee, u.line);
        ASSERT_NE(WaitForBubbles(kLee, ++count), nullptr);
        EXPECT_EQ(Main(*chat, count - 1), u.shown);
        EXPECT_EQ(Lower(*chat, count - 1), L"");
        ASSERT_TRUE(PumpUntil([&] { return manager->IsIdle(); }, 60000));
    }
    Act(kLee, L"M:+821012345678:7:R:다음");
    ASSERT_NE(WaitForBubbles(kLee, 7), nullptr);
    EXPECT_EQ(Main(*chat, 6), L"다음");
    EXPECT_EQ(P::List(*chat).GetCount(), 7);
    EXPECT_EQ(P::Serial(*chat), 7);

    // A sticker that arrived later: the window takes the copy it handed over, shows it when the file is there (else
    // its caption or code), and frees it either way (the sanitizers see a leak or a double free).
    auto ready = [&](const std::wstring& code, const std::wstring& file, const std::wstring& text) {
        auto* copy = new tagStickerMessage;
        auto* header = new tagMessageHeader;
        header->roomId = kLee;
        header->senderId = kLee;
        copy->header = header;
        copy->code = code;
        copy->fileName = file;
        copy->part4 = text;
        NameNumberPair names{code, file};
        chat->SendMessage(UWM_STICKER_READY, reinterpret_cast<WPARAM>(copy), reinterpret_cast<LPARAM>(&names));
    };
    ready(L"(bear)hi", L"bear_01.png", L"늦었지");
    ASSERT_EQ(P::List(*chat).GetCount(), 8);
    EXPECT_EQ(Main(*chat, 7), std::wstring(MakeStickerMarkup(picture.c_str()).GetString()));
    EXPECT_EQ(Lower(*chat, 7), L"늦었지");
    ready(L"(cat)hi", L"cat_01.png", L"");
    ASSERT_EQ(P::List(*chat).GetCount(), 9);
    EXPECT_EQ(Main(*chat, 8), L"(cat)hi");
    chat->SendMessage(UWM_STICKER_READY, 0, 0);
    // A sticker to play: the path is the window's to free.
    chat->SendMessage(UWM_CHAT_PLAY_STICKER, reinterpret_cast<WPARAM>(new std::wstring(picture)), 0);
    EXPECT_EQ(P::List(*chat).GetCount(), 9);

    manager->m_categories = savedCategories;
    theApp.m_strStickerFolder = savedStickerFolder;
}

}  // namespace
