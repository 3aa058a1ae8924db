#include "chat/ParticipantThread.h"

#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/WinUser.h"
#include "ui/ResManager.h"

namespace {
const wchar_t kPopupClass[] = L"VorbelParticipantPopup";
constexpr int kLineHeight = 18;
}  // namespace

CParticipantThread::CParticipantThread(const std::wstring& roomId, const std::wstring& title, POINT anchor, int width,
                                       int height)
    : m_roomId(roomId), m_title(title), m_anchor(anchor), m_width(width), m_height(height) {}

CParticipantThread::~CParticipantThread() {
    if (m_hPopup && ::IsWindow(m_hPopup)) {
        ::SetWindowLongPtrW(m_hPopup, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hPopup);
    }
}

bool CParticipantThread::CreateThread() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kPopupClass;
    ::RegisterClassExW(&wc);
    m_hPopup = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, m_title.c_str(), WS_POPUP | WS_BORDER,
                                 m_anchor.x, m_anchor.y, m_width, m_height, nullptr, nullptr, nullptr, nullptr);
    if (!m_hPopup)
        return false;
    ::SetWindowLongPtrW(m_hPopup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::ShowWindow(m_hPopup, SW_SHOWNOACTIVATE);
    return true;
}

bool CParticipantThread::Stop() {
    if (!m_hPopup || !::IsWindow(m_hPopup))
        return false;
    ::SetWindowLongPtrW(m_hPopup, GWLP_USERDATA, 0);
    const BOOL ok = ::DestroyWindow(m_hPopup);
    m_hPopup = nullptr;
    return ok != FALSE;
}

bool CParticipantThread::IsRunning() const {
    return m_hPopup && ::IsWindow(m_hPopup);
}

void CParticipantThread::Paint(HWND hwnd) {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(hwnd, &ps);
    {
        Gdiplus::Graphics g(dc);
        Gdiplus::SolidBrush back(Gdiplus::Color(0xFFFFFFFF)), text(Gdiplus::Color(0xFF222222)),
            head(Gdiplus::Color(0xFF535355));
        g.FillRectangle(&back, 0, 0, m_width, m_height);
        Gdiplus::StringFormat format;
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        Gdiplus::RectF box(8, 6, static_cast<Gdiplus::REAL>(m_width - 16), kLineHeight);
        g.DrawString(m_title.c_str(), static_cast<INT>(m_title.size()),
                     CResManager::GetGlobalGdipFont(L"gulim.bold.12"), box, &format, &head);
        // The members as the registry knows them now; the room may have gone meanwhile.
        if (const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_roomId)) {
            for (const NameNumberPair& member : room->members) {
                box.Y += kLineHeight;
                if (box.Y > m_height - kLineHeight)
                    break;
                g.DrawString(member.name.c_str(), static_cast<INT>(member.name.size()),
                             CResManager::GetGlobalGdipFont(L"gulim.12"), box, &format, &text);
            }
        }
    }
    ::EndPaint(hwnd, &ps);
}

LRESULT CALLBACK CParticipantThread::PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CParticipantThread*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT:
            if (self) {
                self->Paint(hwnd);
                return 0;
            }
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            ::ShowWindow(hwnd, SW_HIDE);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}
