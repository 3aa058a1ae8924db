/*
 * Runs the friend search: a typed id is checked, handed to the socket data handler and answered in
 * OnSearchResult, which replaces the list's rows with the one user found. A user who is not in the
 * buddy store then gets a photo in two more steps, a server-list answer and a download into
 * memory, and the row is updated by key. Clicks on row buttons arrive in OnAddListCommand, which
 * changes the buddy store and rebuilds the sections. SearchText and the list's SearchResultMode
 * tell whether a search holds the list or the sections do. Message boxes run their own message
 * loop, so handlers that continue after one test a copy of m_alive first.
 */
#include "contacts/BuddyFindDlg.h"

#include <algorithm>
#include <vector>

#include "core/Config.h"
#include "core/ImageFiles.h"
#include "core/MyInfo.h"
#include "core/ProfilePhoto.h"
#include "core/TextConversions.h"
#include "core/WindowUtils.h"
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "messaging/ServerRecord.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/TCPFileSession.h"
#include "ui/InforDlg.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/SkinScrollWnd.h"

namespace {

const wchar_t kIdRule[] = L"4~20 자의 영문자와 숫자만 사용할 수 있습니다.";
const wchar_t kLogInAgain[] = L"인증값을 가져오지 못했습니다.\n 검색을 계속 하시려면 다시 로그인해주시기 바랍니다.";
const wchar_t kAlreadyFriend[] = L"버디에 등록된 사용자 입니다.";
// Both questions hold exactly one %s, which ConfirmFlag fills with the buddy's name; a changed
// text must keep that one placeholder.
const wchar_t kHideQuestion[] =
    L"%s 님을 친구목록에서 숨기시겠습니까? \r\n\r\n 숨김 친구가 보낸 메시지는 수신이 가능하며, 숨김 해제는 "
    L"환경설정 >  친구 관리에서 할 수 있습니다.";
const wchar_t kBlockQuestion[] =
    L"%s 님을 차단하시겠습니까? \r\n\r\n 차단된 친구가 보낸 메시지는 수신이 불가능하며, 차단 해제는 "
    L"환경설정 > 친구 관리에서 할 수 있습니다.";

// Both limits are inclusive. The text of kIdRule spells out the same 4 and 20, so the numbers and
// the text have to change together.
constexpr int kSearchIdMin = 4;
constexpr int kSearchIdMax = 20;

// Both required bits must be set, hence the comparison with the whole mask: a plain nonzero test
// would let a buddy in who has just one of them. This test demands BUDDY_FLAG_I_KNOW and
// InFriendsKnowMe forbids it, so nobody appears in both sections.
bool InFriendsIKnow(int flags, const std::wstring&) {
    return (flags & (BUDDY_FLAG_USER | BUDDY_FLAG_I_KNOW)) == (BUDDY_FLAG_USER | BUDDY_FLAG_I_KNOW) &&
           !(flags & (BUDDY_FLAG_BLOCKED | BUDDY_FLAG_FRIEND | BUDDY_FLAG_HIDDEN));
}

// The key is needed here because the flags alone cannot rule out the user's own record; it is
// compared with the account's id.
bool InFriendsKnowMe(int flags, const std::wstring& key) {
    return (flags & BUDDY_FLAG_USER) &&
           !(flags & (BUDDY_FLAG_BLOCKED | BUDDY_FLAG_I_KNOW | BUDDY_FLAG_FRIEND | BUDDY_FLAG_HIDDEN)) &&
           key != CMyInfo::GetInstance()->GetUserId().str();
}

}  // namespace

IMPLEMENT_DYNAMIC(CBuddyFindDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CBuddyFindDlg, CBaseDlg)
ON_WM_SIZE()
ON_MESSAGE(UWM_ADD_LIST_COMMAND, OnAddListCommand)
ON_MESSAGE(UWM_BUDDY_SEARCH, OnBuddySearch)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
ON_MESSAGE(UWM_BUDDY_LIST_RECEIVED, OnBuddyListReceived)
ON_MESSAGE(UWM_BUDDY_CHANGED, OnBuddyChanged)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CBuddyFindDlg::CBuddyFindDlg() : CBaseDlg(IDD, nullptr, TRUE) {
    m_backgroundColor = Gdiplus::Color(0xFFFFFFFF);
}

// The flag is cleared first, so a handler still waiting in a message box up the stack sees it
// through its own shared copy. The window is destroyed here, while the members that OnDestroy uses
// still exist; left to a base destructor, that would come too late. StopPhotoFetch also covers a
// dialog that never had a window, and finding nothing to stop is fine.
CBuddyFindDlg::~CBuddyFindDlg() {
    *m_alive = false;
    if (m_hWnd)
        DestroyWindow();
    StopPhotoFetch();
    destroyEventWindow();
}

BOOL CBuddyFindDlg::Create(CWnd* pMainView) {
    m_pMainView = pMainView;
    return CBaseDlg::Create(IDD, pMainView);
}

void CBuddyFindDlg::DoDataExchange(CDataExchange* pDX) {
    CBaseDlg::DoDataExchange(pDX);
}

// Explicit ranges instead of a locale-aware letter test keep out Hangul and accented letters. For
// example "abc" fails on its length of 3, "user_1" fails on the underscore, and "user01" passes.
// The caller trims blanks beforehand, as a blank inside the text fails too.
bool CBuddyFindDlg::IsSearchId(const CString& text) {
    const int length = text.GetLength();
    if (length < kSearchIdMin || length > kSearchIdMax)
        return false;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')))
            return false;
    }
    return true;
}

// Null when no main view was given or the window is of another class, so callers test the result
// before using it.
CVorbelMainView* CBuddyFindDlg::MainView() const {
    return dynamic_cast<CVorbelMainView*>(m_pMainView);
}

// Runs a modal loop in which the dialog may go away. The callers here return right after it and
// touch no member; one that went on would have to check m_alive.
void CBuddyFindDlg::Tell(const CString& text) {
    CInforDlg box(text, INFOR_BTN_OK, this, INFOR_ICON_INFO);
    box.RunModal();
}

// ---- Creation and layout ----

BOOL CBuddyFindDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();

    const bool skinColour = CSkinMngr::GetInstance()->m_bUseSkinColor;
    m_strTitle = LangText(L"lang.buddyAddDlg.caption").GetString();
    Gdiplus::Color mainColor(0xFF2F2F31), secondColor(0xFF19FFFF);
    {
        Gdiplus::Font secondFont(L"굴림", 9, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        m_skinFrame.SetTitleText(m_strTitle.c_str(),
                                 CResManager::GetGlobalGdipFont(skinColour ? L"gulim.bold.11" : L"dotum.11"), mainColor,
                                 &secondFont, secondColor, L"");
    }

    if (!m_wndList.CreateList(CRect(0, 0, 0, 0), this, kListId, true, 1, 0, WS_VISIBLE))
        return FALSE;
    const Gdiplus::ARGB title = 0xFF4F4F4F, name = 0xFF4F4F4F, label = 0xFF868686, message = 0xFF797B7B;
    GroupListStyle style;
    style.pairs[0] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &title};
    style.pairs[1] = {CResManager::GetGlobalGdipFont(L"gulim.bold.12"), &name};
    style.pairs[2] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &label};
    style.pairs[3] = {CResManager::GetGlobalGdipFont(L"dotum.12"), &message};
    style.pairs[4] = {CResManager::GetGlobalGdipFont(L"dotum.12"), &message};
    m_wndList.SetStyle(style);
    m_wndList.m_pHeaderBkBrush->SetColor(Gdiplus::Color(0xFFEDEEF0));
    m_wndList.m_pListBkBrush->SetColor(Gdiplus::Color(0xFFFAFBFB));
    m_wndList.m_pSelectedBrush->SetColor(Gdiplus::Color(0xFFEDEEF0));
    m_wndList.m_pHoverBrush->SetColor(Gdiplus::Color(0xFFF5F5F5));
    // The row measures fit together: a 42 pixel photo at top 7 ends at 49 and leaves 7 of the 56
    // pixels below it; from left 8 it ends at 50, which leaves 7 pixels before the name at 57.
    // Changing one value means checking the others.
    m_wndList.m_nItemHeight = 56;
    m_wndList.m_nListWidth = kWidth;
    m_wndList.m_nHeaderHeight = 21;
    m_wndList.m_fNameLeft = 57;
    m_wndList.m_fNameTop = 9;
    m_wndList.m_fHeaderTextLeft = 7;
    m_wndList.m_fHeaderTextTop = 6;
    m_wndList.m_fThumbLeft = 8;
    m_wndList.m_fThumbTop = 7;
    m_wndList.m_nThumbWidth = 42;
    m_wndList.m_nThumbHeight = 42;
    m_wndList.m_bIndexMarkers = 0;
    // The list reports button clicks to this window, where the message map hands them to
    // OnAddListCommand.
    m_wndList.m_hOwnerWnd = m_hWnd;
    // From here on the scroll host is the window to move and size; LayoutControls picks it over
    // the list itself.
    m_pScrollHost = m_wndList.WrapInSkinScroll();

    // Ids are typed in Latin letters and digits and searched on Enter or the search button only.
    m_wndSearch.m_bShowGroupAddButton = 0;
    m_wndSearch.m_bHideSearchButton = 0;
    m_wndSearch.m_bLiveSearch = 0;
    if (!m_wndSearch.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kSearchStripId))
        return FALSE;
    m_wndSearch.m_edit.m_bImeCapture = 0;
    m_wndSearch.m_edit.m_bComposing = 0;
    CRect client;
    GetClientRect(&client);
    m_wndSearch.LayoutControls(client.Width());
    m_wndSearch.SetHintText(LangText(L"lang.buddyAddDlg.defaultText"));

    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;

    // Size messages that came before both controls existed were ignored by LayoutControls, so the
    // first real placement has to be made here.
    LayoutControls(client.Width());
    FillFriendsIKnow();
    FillFriendsKnowMe();
    return TRUE;
}

// WM_SIZE can arrive while the dialog is still being created, hence the test for both windows. The
// strip takes y 0 to 38 and the list the 243 pixels below it, down to 281; only the width follows
// the argument. Moving both in one deferred batch avoids a state in which just one has moved.
void CBuddyFindDlg::LayoutControls(int width) {
    CWnd* list = m_pScrollHost ? static_cast<CWnd*>(m_pScrollHost) : &m_wndList;
    if (!m_wndSearch.GetSafeHwnd() || !list->GetSafeHwnd())
        return;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    HDWP positions = ::BeginDeferWindowPos(2);
    positions = ::DeferWindowPos(positions, m_wndSearch.GetSafeHwnd(), nullptr, 0, 0, width, kStripHeight, flags);
    positions = ::DeferWindowPos(positions, list->GetSafeHwnd(), nullptr, 0, kStripHeight, width, kListHeight, flags);
    ::EndDeferWindowPos(positions);
}

void CBuddyFindDlg::OnSize(UINT type, int cx, int cy) {
    CBaseDlg::OnSize(type, cx, cy);
    LayoutControls(cx);
}

// Reporting the background as erased stops the default fill, which would flicker before OnPaint
// copies its finished picture.
BOOL CBuddyFindDlg::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CBuddyFindDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!client.IsRectEmpty()) {
        VORBEL::CMemDC mem(&dc, &client);
        Gdiplus::Graphics g(mem.GetSafeHdc());
        DrawBackground(&g);
    }
    m_skinFrame.m_bPaintClient = FALSE;
}

void CBuddyFindDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
    CBaseDlg::OnGetMinMaxInfo(pInfo);
    // Equal minimum and maximum sizes pin the window to 264 by 320.
    pInfo->ptMinTrackSize = POINT{kWidth, kHeight};
    pInfo->ptMaxTrackSize = POINT{kWidth, kHeight};
}

void CBuddyFindDlg::OnOK() {}

void CBuddyFindDlg::OnCancel() {
    ShowWindow(SW_HIDE);
}

void CBuddyFindDlg::OnClose() {
    ShowWindow(SW_HIDE);
}

void CBuddyFindDlg::OnDestroy() {
    // A reply or a server list still on its way must find no listener.
    CSocketMDataHandler::GetInstance().CancelSearch(this);
    StopPhotoFetch();
    m_wndList.DeleteAll();
    m_pScrollHost = nullptr;
    m_wndList.m_pScrollHost = nullptr;
    if (m_wndList.GetSafeHwnd())
        m_wndList.DestroyWindow();
    CBaseDlg::OnDestroy();
}

// ---- Sections ----

void CBuddyFindDlg::ResetSearch() {
    SearchText.Empty();
    // The strip reports its now empty text, which brings the sections back.
    if (m_wndSearch.GetSafeHwnd())
        m_wndSearch.ResetSearch();
}

// Rebuilds from the buddy store, so pointers to rows taken before this call must not be used
// afterwards. Without a list window, as after OnDestroy, it does nothing.
void CBuddyFindDlg::RefreshSections() {
    if (!m_wndList.GetSafeHwnd())
        return;
    m_wndList.DeleteAll();
    FillFriendsIKnow();
    FillFriendsKnowMe();
    m_wndList.m_bLayoutEnabled = 1;
    m_wndList.UpdateLayout();
}

void CBuddyFindDlg::FillFriendsIKnow() {
    FillSection(L"lang.buddyAddDlg.friends_i_know", &InFriendsIKnow);
}

void CBuddyFindDlg::FillFriendsKnowMe() {
    FillSection(L"lang.buddyAddDlg.friends_know", &InFriendsKnowMe);
}

// The group is added first and removed again if no buddy passed, because only the filled group
// shows whether it is needed. Layout is off while rows are added, so it is computed once at the
// end and not for every row; an early return added in between would leave it off.
void CBuddyFindDlg::FillSection(LPCWSTR titleKey, bool (*belongs)(int flags, const std::wstring& key)) {
    GroupListEntry* group = m_wndList.AddGroup(LangText(titleKey), GroupListEntry::kOpen, 0, 0, 0);
    m_wndList.m_bLayoutEnabled = 0;
    // Pointers into the store spare copying the records. They are good only while the store stays
    // unchanged, so they must not outlive this call.
    std::vector<const tagBuddyInfo*> buddies;
    for (const auto& [key, buddy] : CBuddyMngr::GetInstance().GetBuddies())
        buddies.push_back(&buddy);
    // By name in UTF-16 order; equal names keep the store's order, which is by key.
    std::stable_sort(buddies.begin(), buddies.end(),
                     [](const tagBuddyInfo* a, const tagBuddyInfo* b) { return Utf16Less()(a->name, b->name); });
    for (const tagBuddyInfo* buddy : buddies) {
        if (belongs(buddy->flags, buddy->key))
            m_wndList.AddItem(group, buddy->name.c_str(), buddy->key.c_str(), L"", buddy->thumbnail);
    }
    // An empty section shows no header either.
    if (!m_wndList.GetFirstItem(group))
        m_wndList.DeleteGroup(group);
    m_wndList.m_bLayoutEnabled = 1;
    m_wndList.UpdateLayout();
}

// A search result is left alone, since a refresh would replace the found row with the sections.
// The change is not lost: emptying the strip ends the search mode and reads the store afresh.
// OnBuddyChanged follows the same rule.
LRESULT CBuddyFindDlg::OnBuddyListReceived(WPARAM, LPARAM) {
    if (m_wndList.SearchResultMode != 1)
        RefreshSections();
    return 0;
}

LRESULT CBuddyFindDlg::OnBuddyChanged(WPARAM, LPARAM) {
    if (m_wndList.SearchResultMode != 1)
        RefreshSections();
    return 0;
}

// ---- Searching ----

LRESULT CBuddyFindDlg::OnBuddySearch(WPARAM, LPARAM lParam) {
    const CString typed = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
    if (typed.IsEmpty()) {
        SearchText.Empty();
        m_wndList.SearchResultMode = 0;
        RefreshSections();
        return 0;
    }
    // The edit may hand over its own hint; that counts as nothing typed and not as a bad id.
    if (typed == m_wndSearch.m_edit.GetHintText())
        return 0;
    CString id = typed;
    id.Trim();
    // Asking again for the id already searched would only repeat the request: after "user01", the
    // text " user01 " is trimmed and stops here. Blanks alone trim to an empty id, which equals
    // the empty SearchText when nothing is searched and so raises no message.
    if (id == SearchText)
        return 0;
    // Nothing leaves the machine for an id the service could not hold.
    if (!IsSearchId(id)) {
        Tell(kIdRule);
        return 0;
    }
    // Both are set before the request goes out, because OnSearchResult drops an answer that finds
    // SearchText empty. Until the answer comes, the mode also keeps store changes from rebuilding
    // the list.
    SearchText = id;
    m_wndList.SearchResultMode = 1;
    if (!CSocketMDataHandler::GetInstance().SearchFriend(id.str(), this)) {
        // The local copy keeps the flag itself alive even if the dialog is destroyed while the box
        // is open; reading m_alive through the dead dialog would not work.
        const std::shared_ptr<bool> alive = m_alive;
        ShowMessageBox(kLogInAgain, INFOR_BTN_OK, m_pMainView);
        if (!*alive)
            return 0;
        // Nothing was searched: the same id may be tried again.
        SearchText.Empty();
        m_wndList.SearchResultMode = 0;
    }
    return 0;
}

void CBuddyFindDlg::OnSearchResult(int status, const tagSearchUserResult* result, int) {
    // A search given up meanwhile (the strip reset, the dialog reopened) changes nothing.
    if (SearchText.IsEmpty() || !m_wndList.GetSafeHwnd())
        return;
    // The found user's key goes into request lines (its photo, the add line): a reply whose key could not be an
    // id counts as a failed search.
    const bool unusable =
        status && result && result->found && !result->userId.empty() && !CSocketMDataHandler::IsLoginId(result->userId);
    if (!status || !result || unusable) {
        // The same id may be searched again, and the sections still on screen keep their buttons.
        SearchText.Empty();
        m_wndList.SearchResultMode = 0;
        RefreshSections();
        Tell(LangText(L"lang.buddyFindDlg.socket_error"));
        return;
    }
    // The photo of the previous result is given up before its row goes, so a late download cannot
    // be applied to the new list.
    StopPhotoFetch();
    m_wndList.DeleteAll();
    m_wndList.m_bLayoutEnabled = 1;
    if (!result->found || result->userId.empty()) {
        // The empty list in search-result mode shows the no-result view.
        m_wndList.UpdateLayout();
        return;
    }
    GroupListEntry* group =
        m_wndList.AddGroup(LangText(L"lang.buddyAddDlg.search_result_title"), GroupListEntry::kOpen, 0, 0, 0);
    const std::wstring& key = result->userId;
    // For a user already in the store, the stored name and picture are shown and no download is
    // started; only the status text comes from the answer.
    if (const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key)) {
        m_wndList.AddItem(group, buddy->name.c_str(), key.c_str(), result->status.c_str(), buddy->thumbnail);
        return;
    }
    // The row appears at once with the default picture; onCompletedEvent swaps in the photo later,
    // finding the row by this key.
    m_wndList.AddItem(group, result->name.c_str(), key.c_str(), result->status.c_str(), nullptr);
    // The user and the number are stored before the request is made, since OnServerInfo accepts an
    // answer only if both are in place. If a first search sent number 1 and a second one number 2,
    // an answer carrying 1 is dropped.
    m_photoUser = *result;
    // The number tells this request's answer from that of a search replaced meanwhile.
    ++m_nPhotoRequest;
    CSocketMDataHandler::GetInstance().RequestServerInfo(this, L"", CMyInfo::GetInstance()->GetCountryCode().str(),
                                                         m_nPhotoRequest);
}

// ---- The found user's photo ----

void CBuddyFindDlg::OnServerInfo(const ServerRecord* record, const std::wstring&, int value) {
    if (value != m_nPhotoRequest || !m_photoUser)
        return;
    if (!record) {
        m_photoUser.reset();
        return;
    }
    // The session becomes m_photoSession only once it has started. When the start fails, the local
    // pointer frees it and the waiting user is forgotten, so the row simply keeps the default
    // picture.
    auto session = std::make_unique<TCPFileSession>();
    TCPFileRequest request;
    request.mode = TCPFileRequest::kDownloadMemory;
    request.fileKey = WideToUtf8(m_photoUser->userId);
    request.host = WideToUtf8(record->prfHost);
    request.port = WideToUtf8(record->prfPort);
    request.downloadPrefix = "p";
    request.dispatcher = this;
    if (!session->start(request)) {
        m_photoUser.reset();
        return;
    }
    m_photoSession = std::move(session);
}

void CBuddyFindDlg::onProgressEvent(TCPFileSession*, const std::pair<int, int>&) {}

// Events of a session that was replaced or stopped are ignored by comparing pointers. The shared
// pointer keeps the downloaded bytes alive during decoding, and the list makes its own copy of the
// small picture, so both bitmaps can go at the end of the block. StopPhotoFetch comes last because
// it clears m_photoUser, whose id is needed to find the row.
void CBuddyFindDlg::onCompletedEvent(TCPFileSession* session) {
    if (!m_photoSession || session != m_photoSession.get() || !m_photoUser)
        return;
    const std::shared_ptr<std::vector<char>> bytes = session->request().memoryBlock;
    // An unreadable picture leaves the default one.
    if (std::unique_ptr<Gdiplus::Bitmap> photo = bytes ? DecodePictureBytes(*bytes) : nullptr) {
        std::unique_ptr<Gdiplus::Bitmap> small(MakeProfilePhoto75(photo.get()));
        if (small)
            m_wndList.SetItemImageByKey(m_photoUser->userId.c_str(), small.get());
        m_wndList.m_bLayoutEnabled = 1;
        m_wndList.UpdateLayout();
    }
    StopPhotoFetch();
}

void CBuddyFindDlg::onErrorEvent(TCPFileSession* session, const SessionErrorRecord&) {
    if (m_photoSession && session == m_photoSession.get())
        StopPhotoFetch();
}

bool CBuddyFindDlg::IsCurrentSession(std::uint64_t id) const {
    return m_photoSession && m_photoSession->id() == id;
}

// May be called at any stage: waiting for the server list, downloading, or idle. The session is
// stopped before it is freed, and clearing m_photoUser makes OnServerInfo ignore an answer even if
// its number still matches.
void CBuddyFindDlg::StopPhotoFetch() {
    CSocketMDataHandler::GetInstance().CancelServerInfoRequests(this);
    if (m_photoSession)
        m_photoSession->stop();
    m_photoSession.reset();
    m_photoUser.reset();
}

// ---- Row commands ----

LRESULT CBuddyFindDlg::OnAddListCommand(WPARAM wParam, LPARAM lParam) {
    const auto* entry = reinterpret_cast<const GroupListEntry*>(lParam);
    if (!entry)
        return 1;
    // The list is rebuilt below: what the row says is kept first.
    const CString key = entry->strKey, name = entry->strText, status = entry->strSubText;
    // Every command puts the key into a line to the service.
    if (!CSocketMDataHandler::IsLoginId(key.str()))
        return 0;
    switch (wParam) {
        case ADDLIST_CMD_ADD:
            AddBuddy(key, name, status);
            break;
        case ADDLIST_CMD_VIEW:
            OpenBuddyProfile(key);
            break;
        case ADDLIST_CMD_HIDE:
            ConfirmFlag(key, kHideQuestion, BUDDY_FLAG_HIDDEN);
            break;
        case ADDLIST_CMD_BLOCK:
            ConfirmFlag(key, kBlockQuestion, BUDDY_FLAG_BLOCKED);
            break;
        default:
            break;
    }
    return 0;
}

// A stored buddy only gains flags, and one who is a friend already just gets a message; an unknown
// user is added as a new record. All paths that still have a dialog end in ResetSearch and
// RefreshSections, so the strip and the list start over.
void CBuddyFindDlg::AddBuddy(const CString& key, const CString& name, const CString& status) {
    const std::shared_ptr<bool> alive = m_alive;
    CBuddyMngr& store = CBuddyMngr::GetInstance();
    if (const tagBuddyInfo* buddy = store.FindBuddy(key.str())) {
        if (buddy->flags & BUDDY_FLAG_FRIEND) {
            ShowMessageBox(kAlreadyFriend, INFOR_BTN_OK, m_pMainView);
            if (!*alive)
                return;
        } else {
            // The old bits are kept: a buddy with USER and I_KNOW ends up with FRIEND and NEW as
            // well, and the FRIEND bit takes the row out of its section at the next refresh.
            store.UpdateBuddyFlags(buddy->flags | BUDDY_FLAG_FRIEND | BUDDY_FLAG_NEW, true, key.str());
        }
        ResetSearch();
        RefreshSections();
        if (CVorbelMainView* view = MainView())
            view->ReloadBuddyList();
        return;
    }
    store.AddBuddy(key.str(), name.str(), status.str(), BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND, true);
    // The main view gets the address of a local variable. That works because SendMessage returns
    // only after the view has handled it; a posted message would arrive with a dead pointer.
    tagBuddyChange change{key.str(), 0, BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND, BUDDY_CHANGE_FRIEND};
    if (m_pMainView && m_pMainView->GetSafeHwnd())
        m_pMainView->SendMessage(UWM_BUDDY_CHANGED, reinterpret_cast<WPARAM>(&change), 0);
    if (!*alive)
        return;
    ResetSearch();
    RefreshSections();
}

// A profile opens only for a key the store holds; for other users the click does nothing.
void CBuddyFindDlg::OpenBuddyProfile(const CString& key) {
    if (!CBuddyMngr::GetInstance().FindBuddy(key.str()))
        return;
    if (CVorbelMainView* view = MainView())
        view->Dialogs().ShowBuddyProfile(this, key, CString());
}

void CBuddyFindDlg::ConfirmFlag(const CString& key, LPCWSTR question, int bit) {
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key.str());
    if (!buddy)
        return;
    CString text;
    text.Format(question, buddy->name.c_str());
    const std::shared_ptr<bool> alive = m_alive;
    CInforDlg box(text, INFOR_BTN_OKCANCEL, this, INFOR_ICON_INFO);
    const INT_PTR answer = box.RunModal();
    if (!*alive || answer != IDOK)
        return;
    // The buddy may have gone while the question was open; then there is nothing to change.
    CBuddyMngr& store = CBuddyMngr::GetInstance();
    // Looked up again because the first pointer may have died while the box was open. Reading the
    // flags now also keeps a change made in the meantime, as the new bit is added to the current
    // value.
    buddy = store.FindBuddy(key.str());
    if (!buddy)
        return;
    store.UpdateBuddyFlags(buddy->flags | bit, true, key.str());
    ResetSearch();
    RefreshSections();
}
