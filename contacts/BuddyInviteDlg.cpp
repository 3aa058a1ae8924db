/*
 * Lets the user tick friends to invite and sends the ticked rows to the ResultTarget window on OK.
 * The list is rebuilt from the buddy store whenever the filter text changes, so rows are
 * short-lived and the choice is kept apart from them, as keys in SelectedKeys. The list reports a
 * changed tick, ToggleSelectedKey records it, and AddRow ticks the row again when a rebuild brings
 * that friend back. OnOK relies on this: it first rebuilds the full list, so that friends hidden
 * by the filter are sent too. Cancelling sends nothing.
 */
#include "contacts/BuddyInviteDlg.h"

#include <algorithm>
#include <memory>

#include "core/Config.h"
#include "core/HangulInitials.h"
#include "core/VorbelApp.h"
#include "res/Resource.h"
#include "mainwnd/BuddySearchWnd.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/Utf16Order.h"
#include "ui/ImageTextButton.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/SkinScrollWnd.h"

using namespace Gdiplus;

namespace {

// The frame drawn in OnPaint and the rows of buttons depend on these positions: the list covers y
// 43 to 253 and the buttons 265 to 294, so a taller list has to push the buttons down as well.
constexpr int kStripHeight = 38;
constexpr int kListLeft = 6;
constexpr int kListTop = 43;
constexpr int kListHeight = 210;
constexpr int kButtonTop = 265;
constexpr int kButtonBottom = 294;

// Registered friends only: related and registered, neither blocked nor hidden.
bool IsInvitable(const tagBuddyInfo& buddy) {
    // Comparing with the whole mask demands both bits; a buddy with only one of them is refused.
    constexpr int required = BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND;
    return (buddy.flags & required) == required && (buddy.flags & (BUDDY_FLAG_BLOCKED | BUDDY_FLAG_HIDDEN)) == 0;
}

// Copies of the store's buddies ordered by name; equal names keep the store's key order. The copies share the
// store's photo pointers, which stay valid while the dialog runs on the GUI thread.
std::vector<tagBuddyInfo> BuddiesByName() {
    std::vector<tagBuddyInfo> buddies;
    for (const auto& entry : CBuddyMngr::GetInstance().GetBuddies())
        buddies.push_back(entry.second);
    // A stable sort is what keeps equal names in key order, so rows do not trade places between
    // two rebuilds.
    std::stable_sort(buddies.begin(), buddies.end(), [](const tagBuddyInfo& a, const tagBuddyInfo& b) {
        return Utf16Less::Compare(a.name, b.name) < 0;
    });
    return buddies;
}

bool Contains(const std::vector<std::wstring>& keys, const std::wstring& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The words of a filter text, split at blanks; empty words are dropped.
std::vector<CString> SplitWords(const std::wstring& text) {
    // For "ab  cd" the ends fall at 2, 3 and 6: "ab" is taken, the empty piece between the blanks
    // is skipped, and "cd" is taken. The loop condition allows start to equal the size, which is
    // harmless after a trailing blank because the piece found there is empty. A text of blanks
    // gives no words at all.
    std::vector<CString> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L' ', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            words.emplace_back(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    return words;
}

}  // namespace

IMPLEMENT_DYNAMIC(CBuddyInviteDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CBuddyInviteDlg, CBaseDlg)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_COMMAND(CBuddyInviteDlg::kOkId, OnOK)
ON_COMMAND(CBuddyInviteDlg::kCancelId, OnCancel)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(UWM_BUDDY_SEARCH, OnBuddySearch)
ON_MESSAGE(UWM_INVITE_SELECTION_CHANGED, OnSelectionChanged)
END_MESSAGE_MAP()

CBuddyInviteDlg::CBuddyInviteDlg(const std::vector<std::wstring>* exclude, CWnd* pParent)
    : CBaseDlg(IDD_BUDDY_INVITE, pParent, TRUE), Exclude(exclude) {
    m_backgroundColor = Color(0xFFFFFFFF);
}

// DestroyWindow runs OnDestroy, which frees both buttons and sets their pointers to null, so the
// deletes below do nothing for them then. They matter when the window never existed or was not
// destroyed that way. The search strip is freed only here.
CBuddyInviteDlg::~CBuddyInviteDlg() {
    if (m_hWnd)
        DestroyWindow();
    delete m_pOkButton;
    delete m_pCancelButton;
    delete m_pSearch;
}

void CBuddyInviteDlg::DoDataExchange(CDataExchange*) {}

int CBuddyInviteDlg::OnCreate(LPCREATESTRUCT cs) {
    return CBaseDlg::OnCreate(cs) == -1 ? -1 : 0;
}

// Keys meant for child controls pass through here too. Without this the dialog manager would turn
// Enter into the default command, and typing a filter and pressing Enter would end the dialog.
BOOL CBuddyInviteDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter neither closes the dialog nor sends anything: ticking is done with the mouse, OK with its button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE;
    return CBaseDlg::PreTranslateMessage(pMsg);
}

BOOL CBuddyInviteDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();

    const bool skinColour = CSkinMngr::GetInstance()->m_bUseSkinColor;
    m_strTitle = LangText(L"lang.buddyInviteDlg.caption").GetString();
    Color titleColor(0xFF2F2F31);
    Color secondColor(0xFF19FFFF);
    Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
    m_skinFrame.SetTitleText(m_strTitle.c_str(),
                             CResManager::GetGlobalGdipFont(skinColour ? L"gulim.bold.11" : L"dotum.11"), titleColor,
                             &secondFont, secondColor, L"");

    m_list.CreateList(CRect(0, 0, 0, 0), this, kListId, false, 1, 0, WS_VISIBLE);
    const ARGB c0 = 0xFF525455, c1 = 0xFF505050, c2 = 0xFF868686, c3 = 0xFF505050, c4 = 0xFF868686;
    GroupListStyle style;
    style.pairs[0] = {CResManager::GetGlobalGdipFont(L"gulim.bold.11"), &c0};
    style.pairs[1] = {CResManager::GetGlobalGdipFont(L"gulim.bold.12"), &c1};
    style.pairs[2] = {CResManager::GetGlobalGdipFont(L"gulim.11"), &c2};
    style.pairs[3] = {CResManager::GetGlobalGdipFont(L"gulim.bold.13"), &c3};
    style.pairs[4] = {CResManager::GetGlobalGdipFont(L"gulim.11"), &c4};
    m_list.SetStyle(style);
    m_list.m_pHeaderBkBrush->SetColor(Color(0xFFEDEEF0));
    m_list.m_pListBkBrush->SetColor(Color(0xFFFAFBFB));
    m_list.m_pSelectedBrush->SetColor(Color(0xFFEDEEF0));
    m_list.m_pHoverBrush->SetColor(Color(0xFFF5F5F5));
    // A 35 pixel photo at top 4 ends at 39 in a row of 42, and from left 3 it ends at 38, 5 pixels
    // before the name. The list width of 246 is what LayoutControls yields for a client width of
    // 258, that is 258 minus 6 on either side.
    m_list.m_nItemHeight = 42;
    m_list.m_nListWidth = 246;
    m_list.m_fNameLeft = 43;
    m_list.m_fNameTop = 15;
    m_list.m_fThumbLeft = 3;
    m_list.m_fThumbTop = 4;
    m_list.m_nThumbWidth = 35;
    m_list.m_nThumbHeight = 35;
    m_list.m_hOwnerWnd = m_hWnd;

    m_pScrollHost = m_list.WrapInSkinScroll();

    FillInviteList(true);

    m_pSearch = new CBuddySearchWnd;
    m_pSearch->m_bShowGroupAddButton = 0;
    CRect client;
    GetClientRect(&client);
    m_pSearch->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, client.Width(), kStripHeight), this,
                      kSearchId);
    m_pSearch->LayoutControls(client.Width());

    const CString skin = theApp.m_strSkinFolder;
    auto makeButton = [&](LPCWSTR langKey, UINT id, int left, int right) {
        auto* button = new CImageTextButton(LangText(langKey), skin + L"btn_02_n.png", skin + L"btn_02_r.png",
                                            skin + L"btn_02_o.png");
        button->SetFontName(L"굴림");
        button->SetFontSize(12);
        button->Create(button->m_strCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_PUSHBUTTON,
                       CRect(left, kButtonTop, right, kButtonBottom), this, id);
        return button;
    };
    m_pOkButton = makeButton(L"lang.ok", kOkId, 50, 128);
    // The second button is placed from the width of the first: 128 minus 50 is 78, so Cancel runs
    // from 133 to 211. It is 78 wide as well and starts 5 pixels after OK ends.
    CRect ok;
    m_pOkButton->GetWindowRect(&ok);
    m_pCancelButton = makeButton(L"lang.cancel", kCancelId, ok.Width() + 55, ok.Width() + 133);

    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    LayoutControls(client.Width());
    return TRUE;
}

// Also called by WM_SIZE before the controls exist, so each window is tested by itself. Once the
// list is wrapped, its scroll host is moved in its place.
void CBuddyInviteDlg::LayoutControls(int width) {
    CWnd* list = m_pScrollHost ? static_cast<CWnd*>(m_pScrollHost) : &m_list;
    HDWP positions = ::BeginDeferWindowPos(2);
    if (m_pSearch && m_pSearch->GetSafeHwnd())
        positions = ::DeferWindowPos(positions, m_pSearch->GetSafeHwnd(), nullptr, 0, 0, width, kStripHeight,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (list->GetSafeHwnd())
        positions = ::DeferWindowPos(positions, list->GetSafeHwnd(), nullptr, kListLeft, kListTop,
                                     width - 2 * kListLeft, kListHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ::EndDeferWindowPos(positions);
}

// Rebuilds every row, so row pointers held from before are no longer good. With relayout false the
// layout stays switched off; OnOK uses that because the dialog closes straight afterwards and only
// the rows and ticks matter.
void CBuddyInviteDlg::FillInviteList(bool relayout) {
    if (!m_list.GetSafeHwnd())
        return;
    m_list.m_bLayoutEnabled = 0;
    m_list.RemoveAllRows();
    GroupListEntry* group = m_list.AddGroup(L"", GroupListEntry::kOpen, 0, 0, 0);
    for (const tagBuddyInfo& buddy : BuddiesByName()) {
        // Exclude is the caller's own vector, kept by pointer and read again at each fill, so it
        // has to outlive the dialog. Null leaves nobody out.
        if (Exclude && Contains(*Exclude, buddy.key))
            continue;
        if (!IsInvitable(buddy))
            continue;
        AddRow(group, buddy);
    }
    if (relayout) {
        m_list.m_bLayoutEnabled = 1;
        m_list.UpdateLayout();
    }
}

// Ticks are restored from SelectedKeys by key, since the row ticked earlier no longer exists. If a
// friend is ticked, filtered out and then listed again, the new row lands in TickedItems here.
void CBuddyInviteDlg::AddRow(GroupListEntry* group, const tagBuddyInfo& buddy) {
    GroupListEntry* row =
        m_list.AddBuddyItem(group, buddy.name.c_str(), buddy.key.c_str(), buddy.statusMessage.c_str(), buddy.thumbnail);
    if (row && Contains(SelectedKeys, buddy.key))
        m_list.TickedItems.push_back(row);
}

// The first report for a key adds it and the next one removes it, so there must be exactly one
// call per change of a tick; an extra call would reverse the stored choice. Null, for a serial
// that matches no row, changes nothing.
void CBuddyInviteDlg::ToggleSelectedKey(const GroupListEntry* pItem) {
    if (!pItem)
        return;
    const std::wstring key = pItem->strKey.str();
    const auto found = std::find(SelectedKeys.begin(), SelectedKeys.end(), key);
    if (found != SelectedKeys.end())
        SelectedKeys.erase(found);
    else
        SelectedKeys.push_back(key);
}

// One matching word is enough: "kim 010" lists friends whose name matches "kim" as well as those
// whose number contains "010". A text of blanks has no words, so no row matches and the list is
// empty, whereas an empty or null text brings the full list back. SelectedKeys is not touched, so
// filtering loses no choice.
LRESULT CBuddyInviteDlg::OnBuddySearch(WPARAM wParam, LPARAM lParam) {
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    m_list.m_bLayoutEnabled = 0;
    m_list.RemoveAllRows();
    if (wParam == 0 || !text) {
        FillInviteList(true);
        return 0;
    }
    GroupListEntry* group = m_list.AddGroup(L"", GroupListEntry::kOpen, 0, 0, 0);
    const std::vector<CString> words = SplitWords(text);
    for (const tagBuddyInfo& buddy : BuddiesByName()) {
        if (!IsInvitable(buddy))
            continue;
        const CString name(buddy.name.c_str());
        // A friend matching several words is listed once; the store has each key once, so the first match decides.
        const bool matches = std::any_of(words.begin(), words.end(), [&](const CString& word) {
            return MatchInitialConsonants(name, word) ||
                   (!buddy.number.empty() && buddy.number.find(word.str()) != std::wstring::npos);
        });
        if (!matches)
            continue;
        AddRow(group, buddy);
    }
    m_list.m_bLayoutEnabled = 1;
    m_list.UpdateLayout();
    return 0;
}

LRESULT CBuddyInviteDlg::OnSelectionChanged(WPARAM, LPARAM lParam) {
    ToggleSelectedKey(m_list.FindRowBySerial(lParam));
    return 0;
}

void CBuddyInviteDlg::OnOK() {
    // A friend ticked and then filtered out has no row; the full list brings every ticked friend back.
    if (!SelectedKeys.empty())
        FillInviteList(false);
    // The receiver gets the address of this local vector, and the rows in it belong to the list.
    // Both are good only during the SendMessageW call, so it has to copy what it wants to keep.
    // The call comes before EndDialog, while the rows still exist. With nothing ticked or no valid
    // target, the dialog just closes with IDOK.
    std::vector<GroupListEntry*> ticked = m_list.TickedItems;
    if (!ticked.empty() && ResultTarget && ::IsWindow(ResultTarget))
        ::SendMessageW(ResultTarget, UWM_INVITE_BUDDIES, reinterpret_cast<WPARAM>(&ticked), 0);
    EndDialog(IDOK);
}

void CBuddyInviteDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

void CBuddyInviteDlg::OnSize(UINT type, int cx, int cy) {
    CBaseDlg::OnSize(type, cx, cy);
    LayoutControls(cx);
}

void CBuddyInviteDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = info->ptMaxTrackSize.x = kWidth;
    info->ptMinTrackSize.y = info->ptMaxTrackSize.y = kHeight;
}

void CBuddyInviteDlg::OnDestroy() {
    CBaseDlg::OnDestroy();
    // The pointers are set to null because the destructor deletes them again.
    delete m_pOkButton;
    m_pOkButton = nullptr;
    delete m_pCancelButton;
    m_pCancelButton = nullptr;
    if (m_list.GetSafeHwnd())
        m_list.DestroyWindow();
}

void CBuddyInviteDlg::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // Everything is drawn into a bitmap and copied to the screen in one go, which avoids flicker.
    Bitmap canvas(client.Width(), client.Height(), PixelFormat32bppPARGB);
    {
        Graphics g(&canvas);
        DrawBackground(&g);
        Pen frame(Color(0xFFE5E5E5), 1);
        // The frame lies one pixel outside the list. With a client width of 258 its lines are at x
        // 5 and 252 while the list covers 6 to 251; vertically they are at y 42 and 253 around the
        // list's 43 to 252. It has to follow any change to the list constants.
        g.DrawRectangle(&frame, 5, 42, client.Width() - 11, 211);
    }
    Graphics screen(paint.GetSafeHdc());
    screen.DrawImage(&canvas, 0, 0);
    m_skinFrame.m_bPaintClient = FALSE;
}
