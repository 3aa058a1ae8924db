#include "chat/ChatParticipantThumbListWnd.h"

#include "chat/ChatParticipantWnd.h"

IMPLEMENT_DYNAMIC(CChatParticipantThumbListWnd, CWnd)

BEGIN_MESSAGE_MAP(CChatParticipantThumbListWnd, CWnd)
END_MESSAGE_MAP()

const wchar_t CChatParticipantThumbListWnd::kTypingText[] = L"입력중";

CChatParticipantThumbListWnd::~CChatParticipantThumbListWnd() = default;

void CChatParticipantThumbListWnd::UpdateArrows() {}
bool CChatParticipantThumbListWnd::RepaintMember(const std::wstring&) { return false; }
int CChatParticipantThumbListWnd::GetVisibleEnd() const { return 0; }
void CChatParticipantThumbListWnd::ResetScroll() {}
void CChatParticipantThumbListWnd::RefreshArrowBackgrounds() {}
CRect CChatParticipantThumbListWnd::GetMemberCell(const std::wstring&) const { return CRect(0, 0, 0, 0); }
void CChatParticipantThumbListWnd::OnPaint() {}
int CChatParticipantThumbListWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CChatParticipantThumbListWnd::OnDestroy() {}
void CChatParticipantThumbListWnd::OnSize(UINT, int, int) {}
void CChatParticipantThumbListWnd::OnTimer(UINT_PTR) {}
BOOL CChatParticipantThumbListWnd::OnEraseBkgnd(CDC*) { return TRUE; }
void CChatParticipantThumbListWnd::OnMouseMove(UINT, CPoint) {}
BOOL CChatParticipantThumbListWnd::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
void CChatParticipantThumbListWnd::OnLButtonDown(UINT, CPoint) {}
BOOL CChatParticipantThumbListWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CChatParticipantThumbListWnd::OnMouseLeave() {}
void CChatParticipantThumbListWnd::OnRButtonUp(UINT, CPoint) {}
void CChatParticipantThumbListWnd::OnRButtonDown(UINT, CPoint) {}
void CChatParticipantThumbListWnd::OnScrollLeft() {}
void CChatParticipantThumbListWnd::OnScrollRight() {}
void CChatParticipantThumbListWnd::OnViewProfile() {}
CChatParticipantWnd* CChatParticipantThumbListWnd::Panel() const { return nullptr; }
int CChatParticipantThumbListWnd::MemberCount() const { return 0; }
CRect CChatParticipantThumbListWnd::RowArea() const { return CRect(0, 0, 0, 0); }
void CChatParticipantThumbListWnd::DrawCell(Gdiplus::Graphics&, const tagParticipantItem&, const CRect&) {}
void CChatParticipantThumbListWnd::ShowMemberMenu(CPoint) {}
void CChatParticipantThumbListWnd::ShowProfile(const std::wstring&, const std::wstring&) {}
