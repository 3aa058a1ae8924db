#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <vector>

#include "platform/windows/Wnd.h"
#include "platform/windows/WindowGuard.h"

namespace {

int g_nestedLoops = 0;
bool g_finishQueued = false;

// Never destroyed: window objects with static storage forget themselves here at exit.
std::vector<CWnd*>& WaitingObjects() {
    static auto* objects = new std::vector<CWnd*>;
    return *objects;
}

void FinishWaitingObjects() {
    g_finishQueued = false;
    if (g_nestedLoops > 0)
        return;  // the loop that ends last queues this again
    // One at a time: a clean-up may free other waiting objects, which then leave the list themselves.
    while (!WaitingObjects().empty()) {
        CWnd* wnd = WaitingObjects().front();
        WaitingObjects().erase(WaitingObjects().begin());
        // An object that took a new window meanwhile keeps it; the clean-up was for the old one.
        if (!wnd->GetSafeHwnd())
            wnd->PostNcDestroy();
    }
}

// The clean-up runs from the event loop, after the handler that ran the nested loop has returned.
void QueueFinish() {
    if (g_finishQueued || WaitingObjects().empty() || !QCoreApplication::instance())
        return;
    g_finishQueued = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &FinishWaitingObjects, Qt::QueuedConnection);
}

}  // namespace

CWindowGuard::CWindowGuard(const CWnd* wnd) : m_pWnd(wnd), m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {}

bool CWindowGuard::Alive() const {
    // Handles are never reused, so a handle that is still a window with the same object is the same window.
    return m_hWnd && ::IsWindow(m_hWnd) && CWnd::FromHandlePermanent(m_hWnd) == m_pWnd;
}

namespace platform {

NestedLoopScope::NestedLoopScope() {
    ++g_nestedLoops;
}

NestedLoopScope::~NestedLoopScope() {
    if (--g_nestedLoops == 0)
        QueueFinish();
}

int NestedLoopDepth() {
    return g_nestedLoops;
}

namespace detail {

void FinishWindowObject(CWnd* wnd) {
    if (g_nestedLoops == 0) {
        wnd->PostNcDestroy();
        return;
    }
    if (std::find(WaitingObjects().begin(), WaitingObjects().end(), wnd) == WaitingObjects().end())
        WaitingObjects().push_back(wnd);
}

void ForgetWindowObject(CWnd* wnd) {
    if (WaitingObjects().empty())
        return;
    WaitingObjects().erase(std::remove(WaitingObjects().begin(), WaitingObjects().end(), wnd), WaitingObjects().end());
}

}  // namespace detail
}  // namespace platform
