/*
 * Finds the handler for a message or command by walking chains of static tables from the object's
 * own class to its bases, and gives objects run-time type records linked in the same way. Plain
 * messages go through DispatchToMessageMap, while commands, update requests and notifications go
 * through OnCmdMsg. Both start at the virtual GetMessageMap and call the thunk of the first entry
 * that fits. A handler of an update request changes a CCmdUI, whose flags tell what was set.
 */
#include "platform/windows/CmdTarget.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cwchar>

#include "platform/windows/MessageMap.h"

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
        if (c == base) return true;
        // A class record that names itself as its base would loop for ever, so the walk ends
        // there.
        if (c->m_pfnGetBaseClass && c->m_pfnGetBaseClass() == c) break;
    }
    return false;
}

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
CRuntimeClass* CObject::GetThisClass() { return &classCObject; }
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

VORBEL_IMPLEMENT_RUNTIMECLASS(CCmdTarget, CObject, 0xFFFF, nullptr)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The root map holds just the end mark, an entry without thunk or message, and has no base, so
    // a walk that arrives here finds nothing and stops.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::DispatchToMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->thunk || e->nMessage; ++e) {
            if (!e->thunk) continue;
            bool matches = e->pRegisteredMessage ? (*e->pRegisteredMessage == message && message != 0)
                                                 : (e->nMessage == message);
            if (!matches) continue;
            // Commands and notifications are routed by OnCmdMsg, never here.
            if (!e->pRegisteredMessage && (message == WM_COMMAND || message == WM_NOTIFY ||
                                           message == WM_REFLECT_BASE + WM_COMMAND ||
                                           message == WM_REFLECT_BASE + WM_NOTIFY)) {
                continue;
            }
            LRESULT r = 0;
            if (e->thunk(this, wParam, lParam, &r)) {
                if (result) *result = r;
                return true;
            }
            // A handler that declines ends the search; entries of base classes are not tried after
            // it.
            return false;
        }
        if (map->pfnGetBaseMap && map->pfnGetBaseMap() == map) break;
    }
    return false;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*) {
    UINT message = 0;
    // An update request is -1 and must stay whole. Other codes may carry a message in the high
    // word: WM_NOTIFY there and 5 in the low word give message WM_NOTIFY and nCode 5, while a high
    // word of 0 means WM_COMMAND.
    if (nCode != static_cast<int>(CN_UPDATE_COMMAND_UI)) {
        message = HIWORD(static_cast<DWORD>(nCode));
        nCode = LOWORD(static_cast<DWORD>(nCode));
    }
    if (message == 0) message = WM_COMMAND;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->thunk || e->nMessage; ++e) {
            if (!e->thunk || e->nMessage != message) continue;
            // A notification travels in the low word, so a negative code (every common control's) is compared
            // there too.
            const bool notify = message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY;
            if (notify ? LOWORD(e->nCode) != LOWORD(static_cast<UINT>(nCode)) : e->nCode != static_cast<UINT>(nCode))
                continue;
            if (nID < e->nID || nID > e->nLastID) continue;
            WPARAM w = nID;
            LPARAM l = 0;
            CCmdUI* ui = nullptr;
            if (message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY) {
                auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
                if (!notify) continue;
                w = reinterpret_cast<WPARAM>(notify->pNMHDR);
                l = reinterpret_cast<LPARAM>(notify->pResult);
            } else if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
                ui = static_cast<CCmdUI*>(pExtra);
                if (!ui) continue;
                // Cleared before the call so that the answer depends on this handler alone:
                // ContinueRouting makes OnCmdMsg return FALSE, otherwise the request counts as
                // handled.
                ui->m_bContinueRouting = FALSE;
                w = reinterpret_cast<WPARAM>(ui);
            }
            LRESULT r = 0;
            bool handled = e->thunk(this, w, l, &r);
            if (ui) return ui->m_bContinueRouting ? FALSE : TRUE;
            return handled ? TRUE : FALSE;
        }
        if (map->pfnGetBaseMap && map->pfnGetBaseMap() == map) break;
    }
    return FALSE;
}

// Override cursors form a stack in Qt, so a call here needs one EndWaitCursor to undo it.
void CCmdTarget::BeginWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
void CCmdTarget::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

void CCmdUI::SetText(LPCWSTR text) {
    std::wcsncpy(m_text, text ? text : L"", 255);
    // wcsncpy writes no terminator when the text has 255 characters or more, so the last element
    // is set by hand.
    m_text[255] = 0;
    m_textChanged = true;
}
