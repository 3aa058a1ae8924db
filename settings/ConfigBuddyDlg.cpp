/*
 * Shows two lists filled from the buddy store and turns their ticked rows into flag changes.
 * OnCreate makes the list windows, then OnInitDialog adds the buttons, wraps the lists in scroll
 * hosts and places them. Opening the page does not fill the lists; that takes calls to
 * FillHiddenList and FillBlockedList. The three action buttons meet in RunAction, which asks the
 * user, updates the store, rebuilds the affected lists and notifies the parent.
 */
#include "settings/ConfigBuddyDlg.h"

#include <algorithm>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/BuddyMngr.h"
#include "platform/base/TextFormat.h"
#include "settings/ConfigMessages.h"
#include "ui/ImageButton.h"
#include "ui/ImageTextButton.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"
#include "ui/SkinScrollWnd.h"

using namespace Gdiplus;

IMPLEMENT_DYNAMIC(CConfigBuddyDlg, CDialog)

BEGIN_MESSAGE_MAP(CConfigBuddyDlg, CDialog)
ON_WM_SIZE()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(CConfigBuddyDlg::kHiddenInfoId, OnHiddenInfo)
ON_COMMAND(CConfigBuddyDlg::kBlockedInfoId, OnBlockedInfo)
ON_COMMAND(CConfigBuddyDlg::kUnblockId, OnUnblock)
ON_COMMAND(CConfigBuddyDlg::kBlockId, OnBlock)
ON_COMMAND(CConfigBuddyDlg::kUnhideId, OnUnhide)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr int kListTop = 30;
constexpr int kListWidth = 160;
constexpr int kListHeight = 260;
// The hidden column spans 15 to 175 and the blocked one 195 to 355, which leaves 20 pixels between
// them.
constexpr int kHiddenLeft = 15;
constexpr int kBlockedLeft = 195;

// The flag bits this page reads; a hidden friend is listed only with the user bit.
constexpr int kUserBit = BUDDY_FLAG_USER;
constexpr int kBlockedBit = BUDDY_FLAG_BLOCKED;
constexpr int kHiddenBit = BUDDY_FLAG_HIDDEN;

// The text for one friend has a %s for the name; the text for several is shown as it stands and
// takes no argument.
struct ActionTexts {
    const wchar_t* one;
    const wchar_t* several;
};

// Indexed by the Action enum, so the rows must keep its order: unhide, block, unblock.
const ActionTexts kQuestions[] = {
    {L"%s 님을 숨김 해제 하시겠습니까? \r\n\r\n숨김 해제 시 친구 목록에서 확인 가능합니다.\r\n(친구 찾기 창에서 숨긴 "
     L"경우, 해제하시면 다시 친구 찾기 창으로 들어갑니다.",
     L"선택된 사용자로 숨김 해제 하시겠습니까? \r\n\r\n숨김 해제 시 친구 목록에서 확인 가능합니다."},
    {L"%s 님을 차단하시겠습니까? \r\n\r\n차단된 친구가 보낸 메시지는 수신이 불가능하며, 차단 친구 관리에서 해제하실 수 "
     L"있습니다.",
     L"선택된 사용자로 차단 하시겠습니까? \r\n\r\n차단된 친구가 보낸 메시지는 수신이 불가능하며, 차단친구 관리에서 "
     L"해제하실 수 있습니다."},
    {L"%s 님을 차단 해제 하시겠습니까? \r\n\r\n차단 해제 시 친구 목록에서 확인 가능합니다.\r\n(친구 찾기 창에서 차단한 "
     L"경우, 해제하시면 다시 친구 찾기 창으로 들어갑니다.",
     L"선택된 사용자로 차단 해제 하시겠습니까? \r\n\r\n차단해제 시 친구목록에서 확인 가능합니다."},
};

// Returns the button that closed the box. RunAction goes ahead only on IDOK; the two information
// handlers ignore the result.
INT_PTR Ask(const CString& text, int buttons, CWnd* parent) {
    CInforDlg box(text, buttons, parent, INFOR_ICON_INFO);
    return box.DoModal();
}

}  // namespace

CConfigBuddyDlg::CConfigBuddyDlg() = default;

// Does nothing after OnDestroy, which has already deleted the buttons and cleared the pointers.
CConfigBuddyDlg::~CConfigBuddyDlg() {
    delete m_pUnhideButton;
    delete m_pBlockButton;
    delete m_pUnblockButton;
    delete m_pHiddenInfoButton;
    delete m_pBlockedInfoButton;
}

void CConfigBuddyDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}

bool CConfigBuddyDlg::CreateList(CBuddyInviteListCtrl& list) {
    // The list starts with an empty rectangle and gets its place from LayoutList. Both lists share
    // kListId, so the id cannot tell them apart; use the members.
    if (!list.CreateList(CRect(0, 0, 0, 0), this, kListId, false, 1, 0, WS_VISIBLE))
        return false;
    const ARGB c0 = 0xFF525455, c1 = 0xFF505050, c2 = 0xFF868686, c3 = 0xFF505050, c4 = 0xFF868686;
    GroupListStyle style;
    style.pairs[0] = {CResManager::GetGlobalGdipFont(L"dotum.bold.11"), &c0};
    style.pairs[1] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &c1};
    style.pairs[2] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &c2};
    style.pairs[3] = {CResManager::GetGlobalGdipFont(L"gulim.bold.13"), &c3};
    style.pairs[4] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &c4};
    list.SetStyle(style);
    list.m_pListBkBrush->SetColor(Color(0xFFFAFBFB));
    list.m_pSelectedBrush->SetColor(Color(0xFFEDEEF0));
    list.m_pHoverBrush->SetColor(Color(0xFFF5F5F5));
    list.m_pHeaderBkBrush->SetColor(Color(0xFFEDEEF0));
    // Rows as the invite dialog draws them, in the narrower column of this page.
    list.m_nItemHeight = 42;
    // Leaves room for the scroll bar inside the column, so that it does not cover the rows.
    list.m_nListWidth = kListWidth - CSkinScrollWnd::kBarWidth;
    // The thumbnail spans 3 to 38 across, so the name starts 5 pixels after it. Down the row it
    // spans 4 to 39 of the 42 pixels.
    list.m_fNameLeft = 43;
    list.m_fNameTop = 15;
    list.m_fThumbLeft = 3;
    list.m_fThumbTop = 4;
    list.m_nThumbWidth = 35;
    list.m_nThumbHeight = 35;
    list.m_hOwnerWnd = m_hWnd;
    return true;
}

int CConfigBuddyDlg::OnCreate(LPCREATESTRUCT cs) {
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    // The results are not checked: a list that could not be made does not stop the page from
    // opening. Later steps test the list's handle instead.
    CreateList(m_hiddenList);
    CreateList(m_blockedList);
    return 0;
}

// As on the basic page, the caller owns the button until OnDestroy deletes it, and the skin folder
// has to end with a separator.
CImageTextButton* CConfigBuddyDlg::MakeButton(LPCWSTR caption, UINT id, const CRect& rect) {
    const CString skin = theApp.m_strSkinFolder;
    auto* button =
        new CImageTextButton(caption, skin + L"btn_02_n.png", skin + L"btn_02_r.png", skin + L"btn_02_o.png");
    button->SetFontName(L"gulim");
    button->SetFontSize(12);
    button->Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, id);
    button->ShowWindow(SW_SHOW);
    return button;
}

BOOL CConfigBuddyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (UINT id : {1017u, 1008u})
        if (CWnd* title = GetDlgItem(id))
            title->SetFont(CResManager::GetGlobalFont(L"gulim.bold.12"));

    const CString info = theApp.m_strSkinFolder + L"icon_etting_information.png";
    // Both information buttons share one picture and differ only in id and place. The page owns
    // them, as it does the text buttons.
    auto makeInfo = [&](UINT id, const CRect& rect) {
        auto* button = new CImageButton;
        button->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, id);
        button->LoadImages(info, L"", L"", L"");
        button->ShowWindow(SW_SHOW);
        return button;
    };
    m_pHiddenInfoButton = makeInfo(kHiddenInfoId, CRect(114, 9, 129, 24));
    m_pBlockedInfoButton = makeInfo(kBlockedInfoId, CRect(292, 9, 307, 24));

    m_pBlockButton = MakeButton(L"차  단", kBlockId, CRect(30, 305, 90, 330));
    m_pUnhideButton = MakeButton(L"숨김해제", kUnhideId, CRect(100, 305, 160, 330));
    m_pUnblockButton = MakeButton(L"차단해제", kUnblockId, CRect(245, 305, 305, 330));

    // Each pair holds a list and the address of its host member, so the assignment below sets the
    // member itself. A list without a window is skipped and its host stays null.
    for (auto [list, host] :
         {std::pair{&m_hiddenList, &m_pHiddenScroll}, std::pair{&m_blockedList, &m_pBlockedScroll}}) {
        if (!list->GetSafeHwnd())
            continue;
        *host = list->WrapInSkinScroll();
    }
    LayoutList(m_hiddenList, m_pHiddenScroll, kHiddenLeft);
    LayoutList(m_blockedList, m_pBlockedScroll, kBlockedLeft);
    return TRUE;
}

// When a list is wrapped, the host is moved in its place; without a host the list itself is moved.
// Either way the column has the same size.
void CConfigBuddyDlg::LayoutList(CBuddyInviteListCtrl& list, CSkinScrollWnd* host, int x) {
    CWnd* target = host ? static_cast<CWnd*>(host) : &list;
    if (target->GetSafeHwnd())
        target->MoveWindow(x, kListTop, kListWidth, kListHeight);
}

// Positions are set once in OnInitDialog; a size change moves nothing.
void CConfigBuddyDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
}

BOOL CConfigBuddyDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // Posted rather than sent, so the parent acts after this function has returned. Actions
        // already confirmed stay in the store whichever key closes the page.
        if (CWnd* parent = GetParent())
            parent->PostMessage(UWM_CONFIG_CLOSE, 0, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH CConfigBuddyDlg::OnCtlColor(CDC* dc, CWnd*, UINT) {
    dc->SetBkMode(TRANSPARENT);
    return m_pBackgroundBrush ? static_cast<HBRUSH>(m_pBackgroundBrush->GetSafeHandle()) : nullptr;
}

// Rebuilds the list from nothing, with its rows in one open group without a title. Does not itself
// clear TickedItems; RunAction does that before it calls here.
void CConfigBuddyDlg::FillList(CBuddyInviteListCtrl& list, bool hidden) {
    if (!list.GetSafeHwnd())
        return;
    list.RemoveAllRows();
    GroupListEntry* group = list.AddGroup(L"", GroupListEntry::kOpen, 0, 0, 0);
    for (const auto& [key, buddy] : CBuddyMngr::GetInstance().GetBuddies()) {
        // A friend with the user and hidden bits goes into the hidden list; one with the hidden
        // bit alone goes into neither. The blocked list looks only at its own bit, so a user who
        // is hidden and blocked appears in both.
        const bool listed =
            hidden ? (buddy.flags & kHiddenBit) && (buddy.flags & kUserBit) : (buddy.flags & kBlockedBit) != 0;
        if (listed)
            list.AddBuddyItem(group, buddy.name.c_str(), buddy.key.c_str(), buddy.statusMessage.c_str(),
                              buddy.thumbnail);
    }
    list.UpdateLayout();
    list.Invalidate(FALSE);
}

void CConfigBuddyDlg::FillHiddenList() {
    FillList(m_hiddenList, true);
}

void CConfigBuddyDlg::FillBlockedList() {
    FillList(m_blockedList, false);
}

void CConfigBuddyDlg::OnHiddenInfo() {
    Ask(L"숨김 친구는 내 친구 목록에서 노출되지 않지만, 숨김친구가 보낸 메시지를 수신 할 수 있습니다.\r\n\r\n차단 시 "
        L"차단 친구 관리 목록에 포함되며,숨김 해제 시 다시 친구 목록에 노출됩니다.",
        INFOR_BTN_OK, this);
}

void CConfigBuddyDlg::OnBlockedInfo() {
    Ask(L"차단 친구는 내 친구 목록에서 노출 되지 않으며, 차단 친구가 보낸 메시지도 수신 할 수 없습니다.\r\n\r\n차단 "
        L"해제 시 다시 친구 목록에 노출 됩니다.",
        INFOR_BTN_OK, this);
}

void CConfigBuddyDlg::OnUnhide() {
    RunAction(kUnhide);
}

void CConfigBuddyDlg::OnBlock() {
    RunAction(kBlock);
}

void CConfigBuddyDlg::OnUnblock() {
    RunAction(kUnblock);
}

// Unblock works on the ticks of the blocked list, the other two actions on those of the hidden
// list. With nothing ticked no question is asked, but the list is still laid out again and the
// parent notified.
void CConfigBuddyDlg::RunAction(Action action) {
    CBuddyInviteListCtrl& list = action == kUnblock ? m_blockedList : m_hiddenList;
    // Keys and names, not the rows: the question runs a modal loop, and the rows may be rebuilt meanwhile.
    std::vector<std::pair<std::wstring, CString>> ticked;
    for (const GroupListEntry* item : list.TickedItems)
        ticked.emplace_back(item->strKey.str(), item->strText);
    CBuddyInviteListCtrl* relaid = &list;
    if (!ticked.empty()) {
        const ActionTexts& texts = kQuestions[action];
        // One ticked friend is named in the question; two or more get the general text.
        const CString question =
            ticked.size() == 1 ? CString(platform::FormatWide(texts.one, ticked.front().second.GetString()).c_str())
                               : CString(texts.several);
        if (Ask(question, INFOR_BTN_OKCANCEL, this) == IDOK) {
            CBuddyMngr& store = CBuddyMngr::GetInstance();
            for (const auto& [key, name] : ticked) {
                if (key.empty())
                    continue;
                // Looked up only now, because the store may have changed while the question was
                // open; a friend no longer there is skipped.
                const tagBuddyInfo* buddy = store.FindBuddy(key);
                if (!buddy)
                    continue;
                // Starts from the current flags, so the other bits survive. Blocking turns user
                // and hidden into user and blocked, while unhiding leaves just user.
                int flags = buddy->flags;
                if (action == kUnhide)
                    flags &= ~kHiddenBit;
                else if (action == kBlock)
                    flags = (flags & ~kHiddenBit) | kBlockedBit;
                else
                    flags &= ~kBlockedBit;
                store.UpdateBuddyFlags(flags, true, key);
            }
            if (action == kBlock) {
                // The ticks point at rows that the refill removes, so they are cleared first.
                // Blocking moves friends from one list to the other, hence both are rebuilt.
                m_hiddenList.TickedItems.clear();
                m_blockedList.TickedItems.clear();
                FillHiddenList();
                FillBlockedList();
                relaid = &m_blockedList;
            } else {
                list.TickedItems.clear();
                // Unhiding changes only the hidden bit and unblocking only the blocked bit, so the
                // other list stays correct without a refill.
                if (action == kUnhide)
                    FillHiddenList();
                else
                    FillBlockedList();
            }
        } else {
            // Cancelling drops the ticks as well; the repaint below shows the rows without them.
            list.TickedItems.clear();
        }
    }
    if (relaid->GetSafeHwnd()) {
        relaid->UpdateLayout();
        relaid->Invalidate(FALSE);
    }
    // Sent after a cancelled question too, so the receiver cannot take it as proof of a change.
    if (CWnd* parent = GetParent())
        parent->PostMessage(UWM_BUDDY_STORE_CHANGED, 0, 0);
}

void CConfigBuddyDlg::OnDestroy() {
    CDialog::OnDestroy();
    // The brush is the settings dialog's, deleted there once; the page only forgets it.
    m_pBackgroundBrush = nullptr;
    // Clearing the pointers keeps the destructor from deleting the buttons a second time.
    for (CImageTextButton** button : {&m_pUnhideButton, &m_pBlockButton, &m_pUnblockButton}) {
        if (*button) {
            (*button)->DestroyWindow();
            delete *button;
            *button = nullptr;
        }
    }
    for (CImageButton** button : {&m_pHiddenInfoButton, &m_pBlockedInfoButton}) {
        if (*button) {
            (*button)->DestroyWindow();
            delete *button;
            *button = nullptr;
        }
    }
    // The scroll hosts delete themselves with the lists they wrap.
    m_hiddenList.DestroyWindow();
    m_blockedList.DestroyWindow();
    // Only forgotten here, not deleted; OnInitDialog sets both again when the page is next opened.
    m_pHiddenScroll = nullptr;
    m_pBlockedScroll = nullptr;
}
