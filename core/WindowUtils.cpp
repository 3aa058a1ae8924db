#include "core/WindowUtils.h"

#include "core/ServiceHosts.h"
#include "platform/shell/Shell.h"
#include "ui/DimWnd.h"
#include "ui/InforDlg.h"
#include "ui/UiMessages.h"

std::vector<HWND>& OpenDialogList() {
    static std::vector<HWND> list;
    return list;
}

void ForceForegroundWindow(HWND hwnd) {
    if (!::IsWindow(hwnd))
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (::GetForegroundWindow() == hwnd) {
        ::GetWindowPlacement(hwnd, &placement);
        if (placement.flags & WPF_RESTORETOMAXIMIZED) {
            ::ShowWindow(hwnd, SW_SHOW);
            ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        } else {
            ::BringWindowToTop(hwnd);
            // Showing a maximised window "normally" would restore it; bringing it forward must not change its size.
            ::ShowWindow(hwnd, ::IsZoomed(hwnd) ? SW_SHOW : SW_SHOWNORMAL);
        }
        return;
    }
    const DWORD foregroundThread = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
    const DWORD windowThread = ::GetWindowThreadProcessId(hwnd, nullptr);
    ::AttachThreadInput(foregroundThread, windowThread, TRUE);
    ::ShowWindow(hwnd, SW_SHOW);
    if (!(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        // Top-most and back again puts the window above every other one without keeping it there.
        ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    ::SetForegroundWindow(hwnd);
    ::AttachThreadInput(foregroundThread, windowThread, FALSE);
    ::GetWindowPlacement(hwnd, &placement);
    if (!::IsIconic(hwnd)) {
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
        ::ShowWindow(hwnd, static_cast<int>(placement.showCmd));
    } else {
        ::SendMessageW(hwnd, WM_SYSCOMMAND, (placement.flags & WPF_RESTORETOMAXIMIZED) ? SC_MAXIMIZE : SC_RESTORE, 0);
    }
}

void ShowMessageBox(LPCWSTR text, int buttons, CWnd* parent) {
    // No second overlay when one is already shown; then the existing one also stays.
    CDimWnd* dim = CDimWnd::ShowDim();
    const HWND dimHandle = dim ? dim->m_hWnd : nullptr;
    {
        CInforDlg box(text, buttons, parent, INFOR_ICON_INFO);
        box.DoModal();
    }
    if (dimHandle && ::IsWindow(dimHandle))
        ::DestroyWindow(dimHandle);
}

void OpenBridgePage(int id) {
    CString address;
    address.Format(L"%s/?id=%d", GetServiceHosts().bridge.GetString(), id);
    ::ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

void PostRefreshToOpenDialogs() {
    // A window destroyed without leaving the list simply does not get it.
    for (HWND hwnd : OpenDialogList())
        ::PostMessageW(hwnd, UWM_SKIN_REFRESH, 0, 0);
}

void CloseOpenDialogs() {
    // The dialogs take themselves off the list as they go, so the walk is over a copy.
    const std::vector<HWND> open = OpenDialogList();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        ::SendMessageW(*it, WM_COMMAND, IDCANCEL, 0);
        if (::IsWindow(*it))
            ::DestroyWindow(*it);
    }
    OpenDialogList().clear();
}

HWND CreateOwnedMessageWindow(const wchar_t* className, WNDPROC procedure, void* owner) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);  // fails harmlessly once the class exists
    HWND hwnd = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (hwnd)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return hwnd;
}
