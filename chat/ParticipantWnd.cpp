/*
 * Gives the pop-up class its member bodies, which answer with fixed values and change no field.
 * The creation calls return FALSE, the face list stays empty and the opacity keeps its initial 0.
 * The message map has no entries of its own, so window messages go on to CWnd's map.
 */
#include "chat/ParticipantWnd.h"

IMPLEMENT_DYNAMIC(CParticipantWnd, CWnd)

BEGIN_MESSAGE_MAP(CParticipantWnd, CWnd)
END_MESSAGE_MAP()

CParticipantWnd::~CParticipantWnd() = default;

BOOL CParticipantWnd::Create(LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd*, UINT, CCreateContext*) { return FALSE; }
BOOL CParticipantWnd::CreateEx(DWORD, LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd*, UINT, LPVOID) { return FALSE; }
BOOL CParticipantWnd::CreatePopup(const CString&, const int*, CWnd*, int, DWORD) { return FALSE; }
void CParticipantWnd::AddFace(Gdiplus::Image*, const std::wstring&) {}
void CParticipantWnd::Animate() {}
// The list is empty and lives until the program ends, so the reference stays valid; check its size
// before indexing.
const std::vector<Gdiplus::Rect>& CParticipantWnd::GetTargets() {
    static const std::vector<Gdiplus::Rect> none;
    return none;
}
void CParticipantWnd::OnTimer(UINT_PTR) {}
int CParticipantWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CParticipantWnd::OnDestroy() {}
void CParticipantWnd::OnPaint() {}
BOOL CParticipantWnd::OnEraseBkgnd(CDC*) { return TRUE; }
void CParticipantWnd::OnActivate(UINT, CWnd*, BOOL) {}
void CParticipantWnd::OnVScroll(UINT, UINT, CScrollBar*) {}
BOOL CParticipantWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CParticipantWnd::OnLButtonDown(UINT, CPoint) {}
void CParticipantWnd::DrawFaces(Gdiplus::Graphics&) {}
int CParticipantWnd::RowCount() const { return 0; }
void CParticipantWnd::ScrollTo(int) {}
void CParticipantWnd::ApplyOpacity(int) {}
