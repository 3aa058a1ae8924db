// The edit tests' field: an edit control of one kind (single-line, password, multi-line, rich edit) filling a window
// of its own, with the focus.
#pragma once

#include "platform/windows/Controls.h"
#include "platform/windows/RichEdit.h"
#include "platform/windows/Wnd.h"

namespace edit_testing {

enum class Kind { Line, Password, Multi, Rich };

inline const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::Line:
            return "single-line edit";
        case Kind::Password:
            return "password edit";
        case Kind::Multi:
            return "multi-line edit";
        case Kind::Rich:
            return "rich edit";
    }
    return "";
}

class EditField {
public:
    // The host popup comes first because the control is a WS_CHILD and needs a parent. Each branch
    // must set hwnd, as the focus goes to that handle at the end.
    explicit EditField(Kind kind) {
        m_parent.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 420, 120, nullptr,
                          nullptr);
        const CRect area(0, 0, 400, 100);
        if (kind == Kind::Rich) {
            m_rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, area, &m_parent, 7);
            hwnd = m_rich.m_hWnd;
        } else {
            // The last arm is the single-line style, so a new Kind without an arm of its own would
            // become a plain single-line edit.
            const DWORD style = kind == Kind::Multi      ? ES_MULTILINE | ES_WANTRETURN
                                : kind == Kind::Password ? ES_PASSWORD | ES_AUTOHSCROLL
                                                         : ES_AUTOHSCROLL;
            m_edit.Create(WS_CHILD | WS_VISIBLE | style, area, &m_parent, 7);
            hwnd = m_edit.m_hWnd;
        }
        ::SetFocus(hwnd);
    }
    // Destroying the host takes its child control along, so hwnd is dead once the field is gone.
    ~EditField() { m_parent.DestroyWindow(); }
    EditField(const EditField&) = delete;
    EditField& operator=(const EditField&) = delete;

    // Handle of whichever control was created, so tests can send messages without knowing the
    // kind.
    HWND hwnd = nullptr;

private:
    CWnd m_parent;
    CEdit m_edit;
    CRichEditCtrl m_rich;
};

}  // namespace edit_testing
