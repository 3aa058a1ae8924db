// The chat window's side of showing messages and alerts: every bubble goes through AddBubble, which keeps the
// serials, the chat list's preview and unread count, the quick view, the sound, the flashing and the read notices;
// the handlers turn received texts, stickers, contacts, maps and links into bubbles.
#include "chat/ChatDlg.h"

#include <memory>

#include "chat/BubbleMessage.h"
#include "chat/ChatMessages.h"
#include "chat/LinkThumbnail.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/ServiceHosts.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/HttpRequestHeader.h"
#include "messaging/MessageRecords.h"
#include "messaging/NameNumberPair.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/system/Sound.h"
#include "platform/windows/WinUser.h"
#include "stickers/StickerMessages.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerPlayThread.h"

namespace {

// U+3000 is the ideographic space and U+00A0 the no-break space; text made up only of these and
// the ordinary blanks trims to nothing.
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000 || c == 0xA0;
}

// Narrows a half-open range from both ends: " ab " starts as 0 to 4, ends as 1 to 3 and gives
// "ab". For all-blank text begin runs up to end, the second loop does not start, and the result is
// empty.
std::wstring TrimBlanks(const std::wstring& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

CString OwnId() {
    return CMyInfo::GetInstance()->GetUserId();
}

}  // namespace

// Appends one bubble and then settles what follows from it, returning the bubble's serial. The
// list must exist, and a caller that passes newSerial 0 must have raised m_nBubbleSerial itself
// just before, or two bubbles would share a serial.
int CChatDlg::AddBubble(const tagBubbleMessage& m) {
    const bool bold = (m_chatFormat.dwEffects & CFE_BOLD) != 0;
    // Rich edit heights are in twips, 20 to the point, so a yHeight of 200 gives size 10; the
    // integer division drops any remainder.
    const int size = m_chatFormat.yHeight / 20;
    const int color = static_cast<int>(m_chatFormat.crTextColor);
    const int background = -1;
    const int weight = bold ? 700 : 400;
    const int italic = (m_chatFormat.dwEffects & CFE_ITALIC) ? 1 : 0;
    const int underline = (m_chatFormat.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    const int strikeout = 0, kind = 2, two = 2, side = 0, unused = 0, markup = 1, append = -1, scroll = 0;
    const RECT padding{9, 1, 9, 1};
    const int index = m_wndBubbleList.AddItem(m.mainText.GetString(), m.secondText.GetString(), m.lowerLine.GetString(),
                                              m.secondText.GetString(), m_chatFormat.szFaceName, size, color,
                                              background, weight, italic, underline, strikeout, kind, two, side,
                                              m.senderId, unused, unused, markup, padding, append, CString(), scroll);
    // With the counter at 7, newSerial 1 makes this bubble 8. A caller that needs the number
    // earlier, for its own markup or a thumbnail download, raises the counter to 8 itself and
    // passes 0.
    if (m.newSerial == 1)
        ++m_nBubbleSerial;
    // Later work on the bubble, such as a thumbnail that arrives, finds it by this serial through
    // FindItemIndex; the index is used only here.
    m_wndBubbleList.SetItemSerial(index, m_nBubbleSerial);

    const CString preview = MakeChatListPreview(m.contentType, m.mainText, m.source);
    const CString own = OwnId();
    const bool inFront = IsInFront();
    // Notices carry no sender, so they change neither the chat list's preview nor the unread
    // count.
    if (!m.senderId.IsEmpty()) {
        // The user's own messages still refresh the chat list entry below, but with the count as
        // it stood. The memo room reports 0 whatever the count is.
        if (m.senderId != own && !inFront)
            ++m_nUnread;
        GetRoomRegistry().UpdateChatListEntry(m_strRoomId, preview.GetString(), IsMemoRoom() ? 0 : m_nUnread);
    }

    const bool atBottom = m_wndBubbleList.GetAutoScroll() != 0;
    if (m.own == 0) {
        // The quick view is for a reader who has scrolled up. It names the sender from the friend
        // store, so a sender who is no friend, has no stored name, or is not believed in this
        // group room gets none.
        if (!atBottom && !m.senderId.IsEmpty() && !preview.IsEmpty()) {
            const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(m.senderId.GetString());
            if (buddy && !buddy->name.empty() && IsBelievedSender(m.senderId.GetString())) {
                m_wndQuickView.SetText(CString(buddy->name.c_str()) + L" : " + preview);
                PostMessage(UWM_CHAT_RELAYOUT, 0, 0);
            }
        }
        // A bubble whose main text is only blanks makes no sound, nor does one from the user's own
        // id; the flashing below does not depend on either.
        const std::wstring trimmed = TrimBlanks(m.mainText.GetString());
        if (!trimmed.empty() && !m.senderId.IsEmpty() && m.senderId != own)
            PlayAlarmSound();
        FlashAlert(true);
        // Uses the state read before the bubble's alerts. In a one-to-one room the read notice
        // goes out at once; in a group room the remembered key is dropped instead. When the window
        // is not in front, neither happens and the key stays.
        if (inFront) {
            if (!m_bGroupRoom)
                CSocketMDataHandler::GetInstance().SendReadNotice(m_strRoomId);
            else
                m_strPendingReadKey.clear();
        }
    } else if (!atBottom) {
        // What the user sends is always shown: back to the bottom, and the preview of older news goes.
        m_wndBubbleList.SetAutoScroll(1);
        m_wndQuickView.SetText(CString());
        PostMessage(UWM_CHAT_RELAYOUT, 0, 0);
    }
    return m_nBubbleSerial;
}

// PlayAlarmSound calls through this pointer without a check, so a replacement must have the same
// signature and the pointer must not be null.
BOOL (*CChatDlg::s_playSound)(LPCWSTR, HMODULE, DWORD) = &::PlaySoundW;

// The foreground window must be this very window: while a dialog of the program has the
// foreground, the chat counts as not in front, and messages add to the unread count and raise
// alerts.
bool CChatDlg::IsInFront() const {
    // A minimised window may still be the active one, but nobody sees what arrives in it.
    return m_hWnd && ::GetForegroundWindow() == m_hWnd && ::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd);
}

// In a one-to-one room GetSenderId takes the id from the room rather than from the message's
// senderId, so there is nothing to doubt. In a group room the id comes from the message and must
// be the user's or a member's.
bool CChatDlg::IsBelievedSender(const std::wstring& id) const {
    return !m_bGroupRoom || id == OwnId().GetString() || IsRoomMember(id);
}

// In a one-to-one room the room id is the friend's number, so header.senderId is ignored there.
std::wstring CChatDlg::GetSenderId(const tagMessageHeader& header) const {
    if (m_bGroupRoom)
        return header.senderId;
    // The user's own id here keeps AddBubble from counting the message as unread or sounding the
    // alarm, even though AddReceivedBubble marks the bubble as not own.
    if (header.own)
        return OwnId().GetString();
    return header.roomId;
}

// For a friend in a one-to-one room the order is the friend store's name, unless it is blank, then
// the name the message carries. A group room does not use the carried name at all.
std::wstring CChatDlg::GetSenderName(const tagMessageHeader& header) const {
    if (!m_bGroupRoom) {
        if (header.own)
            return CMyInfo::GetInstance()->GetName().GetString();
        if (const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(header.roomId);
            buddy && !TrimBlanks(buddy->name).empty())
            return buddy->name;
        return header.senderName;
    }
    // In a group room the sending client names itself: only a member of the room is believed, and named as this
    // client knows it; anyone else shows as the id the message came with.
    if (header.senderId == OwnId().GetString())
        return CMyInfo::GetInstance()->GetName().GetString();
    if (!IsBelievedSender(header.senderId))
        return header.senderId;
    std::wstring name = GetRoomRegistry().GetMemberName(m_strRoomId, header.senderId);
    // A member without a known name shows as the id, so the result is not blank merely because the
    // registry has no name.
    return name.empty() ? header.senderId : name;
}

void CChatDlg::UpdateSenderPicture(const tagMessageHeader& header) {
    const std::wstring id = GetSenderId(header);
    const CString key(id.c_str());
    // A picture is registered once per sender; later changes of name or photo reach the list
    // through UpdateMemberInfo, not from here.
    if (id.empty() || m_wndBubbleList.HasUserPicture(key))
        return;
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(id);
    if (buddy && IsBelievedSender(id)) {
        std::wstring name = TrimBlanks(buddy->name);
        if (name.empty())
            name = GetSenderName(header);
        m_wndBubbleList.SetUserPicture(key, buddy->photo, CString(name.c_str()), 0, 0, -1, -1);
    } else {
        // A friend who is not a member of this group room also lands here: the stored photo is
        // withheld and GetSenderName yields the bare id.
        m_wndBubbleList.SetUserPicture(key, nullptr, CString(GetSenderName(header).c_str()), 0, 0, -1, -1);
    }
}

// Only the newest message is remembered, each key replacing the one before. A stamp "1700" from
// sender "42" gives "1700_42". With the window in front the key is cleared again straight away.
void CChatDlg::RememberReadKey(const tagMessageHeader& header) {
    if (!m_bGroupRoom)
        return;
    m_strPendingReadKey = header.stamp + L"_" + header.senderId;
    if (IsInFront())
        m_strPendingReadKey.clear();
}

// Called with true for each bubble that is not the user's own, and with false to stop. m_bFlashing
// tells whether kChatFlashTimer is running, so it has to change together with the timer.
void CChatDlg::FlashAlert(bool on) {
    if (!on) {
        if (m_bFlashing)
            ::FlashWindow(m_hWnd, FALSE);
        KillTimer(kChatFlashTimer);
        m_bFlashing = 0;
        return;
    }
    // The switch decides whether a new message starts flashing; stopping never depends on it.
    if (!CUserSetting::GetInstance()->m_newMessageAlarm)
        return;
    if (IsInFront()) {
        KillTimer(kChatFlashTimer);
        m_bFlashing = 0;
        return;
    }
    // The caret blink time is the time between two inversions, in milliseconds, so twice that is
    // one full on-and-off cycle: 530 gives 1060.
    const UINT period = ::GetCaretBlinkTime() * 2;
    FLASHWINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = m_hWnd;
    info.dwFlags = FLASHW_ALL | FLASHW_TIMER;
    info.uCount = 10;
    info.dwTimeout = period;
    ::FlashWindowEx(&info);
    // A further message during the flashing renews the flash but leaves the timer alone; setting
    // it again would restart its interval with every message.
    if (!m_bFlashing) {
        SetTimer(kChatFlashTimer, period, nullptr);
        m_bFlashing = 1;
    }
}

void CChatDlg::PlayAlarmSound() {
    const CUserSetting* settings = CUserSetting::GetInstance();
    if (!settings->m_soundAlarm || IsInFront())
        return;
    // The two parts are joined as they are, so the sound folder has to end with its separator.
    // SND_ASYNC lets the call return while the sound plays, which keeps the window responsive.
    const CString path = theApp.m_strSoundFolder + settings->m_alarmSoundFile;
    s_playSound(path, AfxGetInstanceHandle(), SND_ASYNC);
}

// Splits a text of the form code line plus caption: "(x1)\nhi" gives the code "(x1)\n", with its
// line break, and the caption "hi". The bracket may stand anywhere in the body, since the lookup
// decides whether the line is a code. Whenever the result is false, both outputs are empty.
bool CChatDlg::SplitStickerText(const std::wstring& body, std::wstring& path, std::wstring& caption) {
    path.clear();
    caption.clear();
    const std::size_t lineEnd = body.find(L'\n');
    if (body.find(L')') == std::wstring::npos || lineEnd == std::wstring::npos)
        return false;
    const std::wstring code = body.substr(0, lineEnd + 1);
    path = CStickerMngr::GetInstance()->FindStickerFileByCode(code);
    if (path.empty())
        return false;
    caption = body.substr(lineEnd + 1);
    return true;
}

// Passing newSerial as false means the caller has already raised the counter. The source is only
// lent and has to live until AddBubble returns.
void CChatDlg::AddReceivedBubble(int contentType, const tagMessageHeader& header, const CString& mainText,
                                 const CString& lowerLine, bool newSerial, const tagLinkMessage* source) {
    tagBubbleMessage m;
    m.contentType = contentType;
    m.newSerial = newSerial ? 1 : 0;
    m.own = 0;
    m.source = source;
    m.mainText = mainText;
    m.lowerLine = lowerLine;
    m.senderId = GetSenderId(header).c_str();
    AddBubble(m);
}

// The first step of each handler for a received message. The sender's picture is registered before
// the handler adds the bubble, and a null result, for a missing header or window, tells the
// handler to stop.
const tagMessageHeader* CChatDlg::BeginReceived(const tagMessageHeader* header) {
    if (!header || !m_hWnd)
        return nullptr;
    RememberReadKey(*header);
    UpdateSenderPicture(*header);
    return header;
}

LRESULT CChatDlg::OnTextReceived(WPARAM wParam, LPARAM lParam) {
    const auto* text = reinterpret_cast<const tagTextMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(text, reinterpret_cast<const void*>(lParam)));
    if (!text || !header)
        return 0;
    // AddBubble hands its text to the list with markup on, so the sender's words go through
    // MakeReceivedTextMarkup first instead of being passed raw.
    AddReceivedBubble(kContentText, *header, MakeReceivedTextMarkup(text->text.c_str()), CString(), true, nullptr);
    return 0;
}

LRESULT CChatDlg::OnRichTextReceived(WPARAM wParam, LPARAM lParam) {
    const auto* text = reinterpret_cast<const tagTextMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(text, reinterpret_cast<const void*>(lParam)));
    if (!text || !header)
        return 0;
    std::wstring path, caption;
    // The text becomes a sticker only if its code already leads to a file here; no download is
    // requested. Otherwise the whole text is shown, code line included.
    if (SplitStickerText(text->text, path, caption)) {
        AddReceivedBubble(kContentSticker, *header, MakeStickerMarkup(path.c_str()),
                          MakeReceivedTextMarkup(caption.c_str()), true, nullptr);
    } else {
        AddReceivedBubble(kContentRichText, *header, MakeReceivedTextMarkup(text->text.c_str()), CString(), true,
                          nullptr);
    }
    return 0;
}

LRESULT CChatDlg::OnStickerReceived(WPARAM wParam, LPARAM lParam) {
    const auto* sticker = reinterpret_cast<const tagStickerMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(sticker, reinterpret_cast<const void*>(lParam)));
    if (!sticker || !header)
        return 0;
    const std::wstring path = CStickerMngr::GetInstance()->GetStickerFilePath(sticker->code, sticker->fileName);
    if (!path.empty()) {
        AddReceivedBubble(kContentSticker, *header, MakeStickerMarkup(path.c_str()),
                          MakeReceivedTextMarkup(sticker->part4.c_str()), true, nullptr);
        return 0;
    }
    // Not here yet: the copy goes with the download request and comes back with UWM_STICKER_READY.
    auto copy = std::make_unique<tagStickerMessage>();
    // The received record is used only during this call, while the download finishes later, so the
    // needed fields are copied. Anything OnStickerReady comes to need must be copied here too.
    auto copyHeader = std::make_unique<tagMessageHeader>();
    copyHeader->roomId = header->roomId;
    copyHeader->senderId = header->senderId;
    copy->code = sticker->code;
    copy->fileName = sticker->fileName;
    copy->part3 = sticker->part3;
    copy->part4 = sticker->part4;
    // The copy holds its header by raw pointer and does not free it, so each place that frees the
    // copy must free the header as well.
    copy->header = copyHeader.release();
    // The copy has been given away whatever the answer, so the fallback reads the original
    // records, which are still valid here.
    if (!RequestStickerDownload(std::move(copy)))
        AddStickerAsText(*sticker, *header);
    return 0;
}

void CChatDlg::AddStickerAsText(const tagStickerMessage& sticker, const tagMessageHeader& header) {
    // A sticker whose picture cannot be had still tells the user what came: its caption, or its code.
    const std::wstring& text = sticker.part4.empty() ? sticker.code : sticker.part4;
    AddReceivedBubble(kContentRichText, header, MakeReceivedTextMarkup(text.c_str()), CString(), true, nullptr);
}

namespace {

// Frees a sticker copy the sticker manager could not hand back (the download failed, or the window went first).
void FreeStickerCopy(void* record) {
    // The manager holds the copy as an untyped pointer; the cast back to its real type is what
    // lets delete run the destructor. The header goes first, while the copy that points to it
    // still exists.
    auto* copy = static_cast<tagStickerMessage*>(record);
    delete copy->header;
    delete copy;
}

}  // namespace

// Takes the copy over in every case. When it returns false, the copy and its header are already
// freed and no request was made.
bool CChatDlg::RequestStickerDownload(std::unique_ptr<tagStickerMessage> copy) {
    if (!copy || !m_hWnd) {
        if (copy)
            delete copy->header;
        return false;
    }
    // Taken out before the call below, because the order in which arguments are evaluated is not
    // fixed: reading copy->code after copy.release() would go through a null pointer.
    const std::wstring code = copy->code;
    const std::wstring fileName = copy->fileName;
    // From here the copy is the manager's until UWM_STICKER_READY brings it back (or the manager frees it).
    CStickerMngr::GetInstance()->RequestStickerDownload(code, fileName, m_hWnd, copy.release(), &FreeStickerCopy);
    return true;
}

LRESULT CChatDlg::OnStickerReady(WPARAM wParam, LPARAM lParam) {
    // The copy is the window's from here on, whatever happens to it.
    std::unique_ptr<tagStickerMessage> copy(reinterpret_cast<tagStickerMessage*>(wParam));
    // A second owner for the header, so that every return below frees it along with the copy.
    std::unique_ptr<const tagMessageHeader> copyHeader(copy ? copy->header : nullptr);
    const auto* names = reinterpret_cast<const NameNumberPair*>(lParam);
    if (!names || !m_hWnd)
        return 0;
    // A null wParam means failure, and only then is lParam read as the larger
    // tagStickerReadyNames. The record inside it must not be freed or kept here.
    if (!copy) {
        // The sticker could not be fetched: the manager lends the record for this call only.
        const auto* failed =
            static_cast<const tagStickerMessage*>(static_cast<const tagStickerReadyNames*>(names)->failedRecord);
        if (failed && failed->header)
            AddStickerAsText(*failed, *failed->header);
        return 0;
    }
    if (!copyHeader)
        return 0;
    // In this pair name holds the sticker code and number the file name, the same two values
    // OnStickerReceived looks up.
    const std::wstring path = CStickerMngr::GetInstance()->GetStickerFilePath(names->name, names->number);
    if (path.empty()) {
        AddStickerAsText(*copy, *copyHeader);
        return 0;
    }
    AddReceivedBubble(kContentSticker, *copyHeader, MakeStickerMarkup(path.c_str()),
                      MakeReceivedTextMarkup(copy->part4.c_str()), true, nullptr);
    return 0;
}

LRESULT CChatDlg::OnContactReceived(WPARAM wParam, LPARAM lParam) {
    const auto* contact = reinterpret_cast<const tagContactMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(contact, reinterpret_cast<const void*>(lParam)));
    if (!contact || !header)
        return 0;
    AddReceivedBubble(kContentContact, *header, MakeContactText(contact->name.c_str(), contact->phoneNumber.c_str()),
                      CString(), true, nullptr);
    return 0;
}

LRESULT CChatDlg::OnMapReceived(WPARAM wParam, LPARAM lParam) {
    const auto* map = reinterpret_cast<const tagMapMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(map, reinterpret_cast<const void*>(lParam)));
    if (!map || !header)
        return 0;
    const CString& skin = theApp.m_strSkinFolder;
    // The address starts from the configured map host; the message supplies only the coordinates.
    const CString address = MakeMapAddress(GetServiceHosts().map, map->latitude, map->longitude);
    const CString mainText = MakeLinkPictureMarkup(skin + L"defult_image_file.png");
    const CString lowerLine =
        MakeMapLowerLine(map->description.c_str(), address, GetLangConfig().GetValue(L"lang.chatdialog.map", L""),
                         skin + L"btn_01_n.png", skin + L"btn_01_o.png");
    // AddReceivedBubble returns no serial, so the counter is raised here and false keeps AddBubble
    // from raising it again. The thumbnail download below needs the same number. No transfer
    // record is stored, so save and view commands find nothing for a map.
    ++m_nBubbleSerial;
    const int serial = m_nBubbleSerial;
    AddReceivedBubble(header->contentType, *header, mainText, lowerLine, false, nullptr);
    StartThumbnailDownload(kContentMap, map->fileName, 0, serial);
    return 0;
}

LRESULT CChatDlg::OnLinkReceived(WPARAM wParam, LPARAM lParam) {
    const auto* link = reinterpret_cast<const tagLinkMessage*>(wParam);
    const tagMessageHeader* header = BeginReceived(HeaderOf(link, reinterpret_cast<const void*>(lParam)));
    if (!link || !header)
        return 0;
    // The thumbnail is a web address: until it has been fetched into a file the bubble shows the default picture.
    const CString mainText = MakeLinkPictureMarkup(theApp.m_strSkinFolder + L"defult_image_file.png");
    const CString lowerLine = MakeLinkLowerLine(link->link.c_str(), LinkLabel(*link));
    // Filled in here rather than through AddReceivedBubble, because the thumbnail request needs
    // the serial that AddBubble returns.
    tagBubbleMessage m;
    m.contentType = kContentLink;
    m.newSerial = 1;
    m.source = link;
    m.mainText = mainText;
    m.lowerLine = lowerLine;
    m.senderId = GetSenderId(*header).c_str();
    const int serial = AddBubble(m);
    HttpRequestHeader request;
    // If no request can be made from the thumbnail address, the bubble simply keeps the default
    // picture.
    if (MakeThumbnailRequest(link->thumbnail.c_str(), serial, &request))
        AddRequest(request);
    return 0;
}

void CChatDlg::OnRequestFinished(FCHttpRequest& request) {
    if (!request.IsComplete())
        return;
    std::string body;
    request.TakeBody(body);
    const CString path = SaveThumbnailFile(body);
    if (path.IsEmpty() || !m_wndBubbleList.m_hWnd)
        return;
    // The bubble may have been deleted while the request ran; the serial then finds no index and
    // the picture is not set anywhere.
    const int index = m_wndBubbleList.FindItemIndex(request.GetHeader().m_userValue);
    if (index >= 0)
        m_wndBubbleList.SetItemText(index, 2, MakeLinkPictureMarkup(path).GetString(), 1);
}

LRESULT CChatDlg::OnPlaySticker(WPARAM wParam, LPARAM) {
    // The string is the one OnBubbleCommand released after a successful post. Taking it over here
    // frees it exactly once, so wParam must be a heap string that nobody else owns.
    PlayStickerFile(std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(wParam)));
    return 0;
}

void CChatDlg::PlayStickerFile(std::unique_ptr<std::wstring> path) {
    // A player that ended already (its thread took no stop) has nothing left to stop, so the new one plays anyway.
    StopStickerPlayer();
    auto* player = new CStickerPlayThread;
    // The file and the window are set before the thread starts, so the player has both from its
    // first step.
    player->SetSticker(std::move(path), this);
    // Only a player whose thread never started is deleted here; a started one is merely let go by
    // StopStickerPlayer.
    if (!player->CreateThread()) {
        delete player;
        return;
    }
    m_pStickerPlayer = player;
    m_nStickerPlayerId = player->m_nThreadID;
}

// Works by thread id and never touches the player object, which may be gone already. Both fields
// are cleared first, so a second call does nothing. The stop message is queued ahead of WM_QUIT,
// and nothing waits for the thread to end.
bool CChatDlg::StopStickerPlayer() {
    const DWORD id = m_nStickerPlayerId;
    m_pStickerPlayer = nullptr;
    m_nStickerPlayerId = 0;
    if (id == 0 || !::PostThreadMessageW(id, UWM_THREAD_STOP, 0, 0))
        return false;
    ::PostThreadMessageW(id, WM_QUIT, 0, 0);
    return true;
}

// A wParam of 0 turns automatic scrolling on, any other value turns it off. In both cases a quick
// view that shows text is emptied and the layout is redone by a posted message.
LRESULT CChatDlg::OnBubbleScroll(WPARAM wParam, LPARAM) {
    m_wndBubbleList.SetAutoScroll(wParam == 0 ? 1 : 0);  // lays the list out again when it turns on
    if (m_wndBubbleList.m_hWnd && !m_wndQuickView.GetText().IsEmpty()) {
        m_wndQuickView.SetText(CString());
        PostMessage(UWM_CHAT_RELAYOUT, 0, 0);
    }
    return 0;
}

void CChatDlg::OnQuickViewClick() {
    // Zero is the value for which OnBubbleScroll goes back to automatic scrolling and empties the
    // quick view.
    SendMessage(UWM_BUBBLE_SCROLLED, 0, 0);
}
