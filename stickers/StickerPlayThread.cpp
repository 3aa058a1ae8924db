/*
 * Carries one sticker from the creation of its popup to its destruction. SetSticker must come
 * first, since InitInstance plays only a stored path over a live owner; the stop message or the
 * destructor, whichever comes first, then removes the popup.
 */
#include "stickers/StickerPlayThread.h"

#include "stickers/StickerPlayWnd.h"

IMPLEMENT_DYNCREATE(CStickerPlayThread, CWinThread)

BEGIN_MESSAGE_MAP(CStickerPlayThread, CWinThread)
ON_THREAD_MESSAGE(UWM_THREAD_STOP, OnStopThread)
END_MESSAGE_MAP()

CStickerPlayThread::CStickerPlayThread() = default;

CStickerPlayThread::~CStickerPlayThread() {
    DeletePlayWnd();
}

void CStickerPlayThread::SetSticker(std::unique_ptr<std::wstring> path, CWnd* owner) {
    m_strStickerPath = path ? *path : std::wstring();
    m_pOwner = owner;
    // Kept beside the pointer because IsWindow can test a handle even when the owner object is
    // gone.
    m_hOwner = owner ? owner->GetSafeHwnd() : nullptr;
}

BOOL CStickerPlayThread::InitInstance() {
    if (m_strStickerPath.empty())
        return TRUE;
    // The chat window may have gone before the thread came to start; then there is nothing to play over.
    if (!m_hOwner || !::IsWindow(m_hOwner))
        return TRUE;
    if (!m_pPlayWnd) {
        auto* wnd = new CStickerPlayWnd;
        LPCTSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, ::GetSysColorBrush(COLOR_WINDOW));
        if (!wnd->CreateEx(WS_EX_TOOLWINDOW, className, L"PlayWnd", WS_POPUP, 0, 0, 0, 0, m_hOwner, nullptr)) {
            delete wnd;
            return TRUE;
        }
        m_pPlayWnd = wnd;
        m_pPlayWnd->SetOwner(m_pOwner);
    }
    m_pPlayWnd->Reset();
    // Sets the size and the format that the centring and StartAnimation depend on, so it has to
    // run before both.
    m_pPlayWnd->LoadSticker(m_strStickerPath);
    m_pPlayWnd->StartAnimation();
    m_pPlayWnd->CenterWindow(m_pOwner);
    return TRUE;
}

void CStickerPlayThread::OnStopThread(WPARAM, LPARAM) {
    DeletePlayWnd();
}

void CStickerPlayThread::DeletePlayWnd() {
    if (!m_pPlayWnd)
        return;
    if (m_pPlayWnd->GetSafeHwnd() && ::IsWindow(m_pPlayWnd->GetSafeHwnd()))
        m_pPlayWnd->DestroyWindow();
    delete m_pPlayWnd;
    // Cleared so that the destructor can call this again after a stop message.
    m_pPlayWnd = nullptr;
}
