#include "chat/ChatParticipantWnd.h"

#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

IMPLEMENT_DYNAMIC(CChatParticipantWnd, CWnd)

BEGIN_MESSAGE_MAP(CChatParticipantWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

void (*CChatParticipantWnd::s_showInvite)(CWnd*, const std::vector<std::wstring>&) = nullptr;
int (*CChatParticipantWnd::s_confirm)(CWnd*, const std::wstring&) = nullptr;
UINT (*CChatParticipantWnd::s_trackMenu)(CMenu*, CPoint, CWnd*) = nullptr;
void (*CChatParticipantWnd::s_reloadBuddyList)() = nullptr;

CChatParticipantWnd::~CChatParticipantWnd() = default;

bool CChatParticipantWnd::AddParticipant(const tagParticipantRecord&) { return false; }
void CChatParticipantWnd::RemoveParticipant(const std::wstring&) {}
void CChatParticipantWnd::UpdateParticipant(const std::wstring&) {}
void CChatParticipantWnd::UpdateOwnName() {}
void CChatParticipantWnd::StartTyping(const std::wstring&) {}
void CChatParticipantWnd::StopTyping(const std::wstring&) {}
std::wstring CChatParticipantWnd::GetPartnerKey() const { return {}; }
CRect CChatParticipantWnd::GetHeaderTextRect() const { return CRect(0, 0, 0, 0); }
std::wstring CChatParticipantWnd::GetHeaderText() const { return {}; }
int CChatParticipantWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CChatParticipantWnd::OnTimer(UINT_PTR) {}
void CChatParticipantWnd::OnDestroy() {}
void CChatParticipantWnd::OnToggleList() {}
void CChatParticipantWnd::OnOptionMenu() {}
void CChatParticipantWnd::OnSettings() {}
void CChatParticipantWnd::OnAlwaysOnTop() {}
void CChatParticipantWnd::OnInvite() {}
void CChatParticipantWnd::OnLeaveRoom() {}
void CChatParticipantWnd::OnViewProfile() {}
void CChatParticipantWnd::OnToggleBlock() {}
LRESULT CChatParticipantWnd::OnBlockState(WPARAM, LPARAM) { return 0; }
void CChatParticipantWnd::OnRButtonUp(UINT, CPoint) {}
void CChatParticipantWnd::OnRButtonDown(UINT, CPoint) {}
void CChatParticipantWnd::LayoutChildren(int, int) {}
void CChatParticipantWnd::RefreshList() {}
void CChatParticipantWnd::RepaintTyping(const std::wstring&) {}
void CChatParticipantWnd::ShowProfileMenu() {}
void CChatParticipantWnd::DrawPairHeader(CDC*, const CRect&, const std::wstring&, bool) {}
void CChatParticipantWnd::DrawGroupHeader(CDC*, const CRect&, const std::wstring&) {}
void CChatParticipantWnd::LoadArrowImages() {}
Gdiplus::Image* CChatParticipantWnd::PictureOf(const std::wstring&) { return nullptr; }
bool CChatParticipantWnd::IsRoomLeavable() const { return false; }

BOOL CChatParticipantWnd::Create(CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), L"", WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

void CChatParticipantWnd::RefreshButtons() {
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CChatParticipantWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The chat window moves the panel without a redraw; the header line and the title's ellipsis span the width.
    Invalidate(FALSE);
}

BOOL CChatParticipantWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CChatParticipantWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    VORBEL::CMemDC mem(&dc, &client);
    CDC* pDC = &mem;
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    COLORREF text = RGB(0x51, 0x51, 0x53);
    if (skin->m_bUseSkinColor) {
        const Gdiplus::Color color(skin->m_skinColor);
        pDC->FillSolidRect(&client, RGB(color.GetR(), color.GetG(), color.GetB()));
        if ((color.GetR() + color.GetG() + color.GetB()) / 3 < 124)
            text = RGB(255, 255, 255);
        else
            text = RGB(0, 0, 0);
    } else {
        pDC->FillSolidRect(&client, RGB(255, 255, 255));
    }
    pDC->FillSolidRect(CRect(client.left, kHeaderHeight - 1, client.right, kHeaderHeight), RGB(219, 219, 221));
    CString title;
    if (CWnd* parent = GetParent())
        parent->GetWindowText(title);
    CFont* old = pDC->SelectObject(CResManager::GetGlobalFont(L"dotum.11"));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(text);
    CRect header(client.left + 10, client.top, client.right - 10, client.top + kHeaderHeight);
    pDC->DrawText(title, &header, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS);
    pDC->SelectObject(old);
}
