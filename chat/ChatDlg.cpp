#include "chat/ChatDlg.h"

#include <algorithm>
#include <memory>

#include "chat/ChatMessages.h"
#include "core/MyInfo.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/MessageRecords.h"
#include "platform/windows/QueuedPayloads.h"
#include "platform/windows/WinUser.h"
#include "res/Resource.h"
#include "ui/GroupListEntry.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"

IMPLEMENT_DYNAMIC(CChatDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CChatDlg, CBaseDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_ACTIVATE()
ON_MESSAGE(UWM_ROOM_TEXT_RECEIVED, OnRoomText)
ON_MESSAGE(UWM_ROOM_RSTICKER_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_AUDIO_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_VIDEO_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_MAP_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_CONTACT_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_IMAGE_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_LINK_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_FILE_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_ROOM_STICKER_RECEIVED, OnRoomContent)
ON_MESSAGE(UWM_INVITE_BUDDIES, OnInviteBuddies)
ON_MESSAGE(UWM_ROOM_MEMBERS_UPDATED, OnMembersUpdated)
END_MESSAGE_MAP()

namespace {
constexpr int kLineHeight = 18;
constexpr int kCaptionHeight = 29;
// Only the newest texts are kept; the window shows a few lines.
constexpr std::size_t kMaxTexts = 200;
}  // namespace

CChatDlg::CChatDlg(GroupListEntry*, CWnd* pMainView, const CString& roomId)
    : CBaseDlg(IDD_CHAT_DLG, pMainView, TRUE), m_pMainView(pMainView), m_strRoomId(roomId) {
    m_backgroundColor = Gdiplus::Color(0xFFFBFBFB);
}

CChatDlg::~CChatDlg() = default;

BOOL CChatDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    m_skinFrame.HideSlider();
    GetRoomRegistry().SetChatWindow(m_strRoomId.str(), m_hWnd);
    ApplyTitle(BuildTitle());
    return TRUE;
}

CString CChatDlg::BuildTitle() const {
    CChatRoomMngr& rooms = GetRoomRegistry();
    const tagChatRoomInfo* room = rooms.FindRoom(m_strRoomId.str());
    if (!room)
        return m_strRoomId;
    const std::wstring me = CMyInfo::GetInstance()->GetUserId().str();
    // The memo room is a one-to-one room whose only other party is the user.
    if (!room->isGroup && !room->members.empty() && room->members.back().number == me)
        return CMyInfo::GetInstance()->GetName();
    std::wstring title;
    for (const NameNumberPair& member : room->members) {
        if (member.number == me)
            continue;
        std::wstring name = rooms.GetMemberName(m_strRoomId.str(), member.number);
        if (name.empty())
            name = member.name;
        if (!title.empty())
            title += L", ";
        title += name;
    }
    // A room that knows no other member yet keeps the name it was registered with, else its id, rather than a blank
    // caption.
    if (title.empty())
        title = room->title.empty() ? m_strRoomId.str() : room->title;
    return CString(title.c_str());
}

void CChatDlg::ApplyTitle(const CString& title) {
    Gdiplus::Color color(0xFF2F2F31), second(0xFF19FFFF);
    m_skinFrame.SetTitleText(title, CResManager::GetGlobalGdipFont(L"dotum.bold.11"), color,
                             CResManager::GetGlobalGdipFont(L"dotum.11"), second, L"");
    SetWindowText(title);
}

void CChatDlg::UpdateMemberInfo(const std::wstring& id, const std::wstring&) {
    // Every window hears of every change; only a member of this room (or the user) shows in its title. The title
    // reads the names from the friend store, which already holds the new one.
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_strRoomId.str());
    const bool member = room && std::any_of(room->members.begin(), room->members.end(),
                                            [&](const NameNumberPair& m) { return m.number == id; });
    if (!member && id != CMyInfo::GetInstance()->GetUserId().str())
        return;
    const CString title = BuildTitle();
    CString current;
    GetWindowText(current);
    if (title != current)
        ApplyTitle(title);
}

LRESULT CChatDlg::OnMembersUpdated(WPARAM, LPARAM lParam) {
    std::unique_ptr<tagBuddyChangeNotice> notice(reinterpret_cast<tagBuddyChangeNotice*>(lParam));
    if (notice)
        UpdateMemberInfo(notice->key, notice->name);
    return 0;
}

void CChatDlg::DiscardQueuedNotices() {
    platform::DiscardQueued(m_hWnd, UWM_ROOM_MEMBERS_UPDATED,
                            [](const MSG& msg) { delete reinterpret_cast<tagBuddyChangeNotice*>(msg.lParam); });
}

void CChatDlg::OnCancel() {
    // A closed room window is only hidden: the room keeps it for its next message.
    ShowWindow(SW_HIDE);
}

void CChatDlg::OnOK() {}

void CChatDlg::OnDestroy() {
    CChatRoomMngr& rooms = GetRoomRegistry();
    if (rooms.GetChatWindow(m_strRoomId.str()) == m_hWnd)
        rooms.SetChatWindow(m_strRoomId.str(), nullptr);
    // Unregistered first, so no new notice comes after the queue has been emptied.
    DiscardQueuedNotices();
    CBaseDlg::OnDestroy();
}

void CChatDlg::PostNcDestroy() {
    delete this;
}

void CChatDlg::Receive(const std::wstring& text, const std::wstring& listText) {
    m_received.push_back(text);
    if (m_received.size() > kMaxTexts)
        m_received.erase(m_received.begin());
    Invalidate(FALSE);
    // The room list shows the newest text and counts what arrived while the window was not in front.
    const bool seen = IsWindowVisible() && !IsIconic() && ::GetForegroundWindow() == m_hWnd;
    m_nUnread = seen ? 0 : m_nUnread + 1;
    GetRoomRegistry().UpdateChatListEntry(m_strRoomId.str(), listText.c_str(), m_nUnread);
}

void CChatDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CBaseDlg::OnActivate(state, other, minimized);
    if (state != WA_INACTIVE && !minimized && m_nUnread != 0) {
        m_nUnread = 0;
        GetRoomRegistry().UpdateChatListEntry(m_strRoomId.str(), nullptr, 0);
    }
}

LRESULT CChatDlg::OnRoomText(WPARAM wParam, LPARAM) {
    if (const auto* message = reinterpret_cast<const tagTextMessage*>(wParam)) {
        const std::wstring sender = message->header ? message->header->senderName : std::wstring();
        Receive(sender.empty() ? message->text : sender + L": " + message->text, message->text);
    }
    return 0;
}

LRESULT CChatDlg::OnRoomContent(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const tagMessageHeader*>(lParam);
    Receive((header ? header->senderName + L": " : std::wstring()) + L"…", L"…");
    return 0;
}

LRESULT CChatDlg::OnInviteBuddies(WPARAM wParam, LPARAM) {
    if (const auto* friends = reinterpret_cast<const std::vector<GroupListEntry*>*>(wParam)) {
        for (const GroupListEntry* entry : *friends)
            if (entry)
                m_invited.push_back(entry->strKey.str());
    }
    return 0;
}

void CChatDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    VORBEL::CMemDC mem(&dc, &client);
    Gdiplus::Graphics g(mem.GetSafeHdc());
    DrawBackground(&g);
    Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.12");
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF222222));
    Gdiplus::StringFormat format;
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    // The newest texts at the bottom.
    int y = client.bottom - 8 - kLineHeight;
    for (auto it = m_received.rbegin(); it != m_received.rend() && y > kCaptionHeight; ++it, y -= kLineHeight) {
        const Gdiplus::RectF box(10.0f, static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(client.Width() - 20),
                                 static_cast<Gdiplus::REAL>(kLineHeight));
        g.DrawString(it->c_str(), static_cast<INT>(it->size()), font, box, &format, &brush);
    }
}
