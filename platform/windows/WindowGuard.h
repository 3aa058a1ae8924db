// What keeps a window object usable across a nested message loop (a modal dialog, a message box, a pop-up menu):
// the loop lets the network and the person destroy any window, so code that ran one asks a guard, taken before the
// loop, whether its window survived before it touches the window again.
#pragma once

#include "platform/windows/WinUser.h"

class CWnd;

// Says whether the window an object had when the guard was taken still exists and still belongs to that object.
// It never touches the object, so it may be asked after the object has gone.
class CWindowGuard {
public:
    explicit CWindowGuard(const CWnd* wnd);
    bool Alive() const;
    explicit operator bool() const { return Alive(); }

private:
    const CWnd* m_pWnd;
    HWND m_hWnd;
};

namespace platform {

// Marks a nested message loop for as long as it lives. A window destroyed meanwhile loses its handle at once, but
// its object's clean-up (PostNcDestroy, which frees most objects) waits until every nested loop has ended and the
// code that started them has returned to the event loop, so a caller that forgot to ask its guard touches a
// detached object, never freed memory.
class NestedLoopScope {
public:
    NestedLoopScope();
    ~NestedLoopScope();
    NestedLoopScope(const NestedLoopScope&) = delete;
    NestedLoopScope& operator=(const NestedLoopScope&) = delete;
};

// How many nested loops run now.
int NestedLoopDepth();

namespace detail {
// Runs the object's PostNcDestroy now, or later when a nested loop runs.
void FinishWindowObject(CWnd* wnd);
// The object goes on its own: a clean-up still waiting for it is dropped.
void ForgetWindowObject(CWnd* wnd);
}  // namespace detail

}  // namespace platform
