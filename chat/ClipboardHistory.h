// The clipboard history: the last ten distinct texts and pictures copied anywhere while the program runs, oldest
// first, each under an id that is never given twice. It also keeps the main frame's place in the clipboard viewer
// chain (the next viewer, to which every chain message is passed on) and the clipboard dialogs it tells of changes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"
#include "platform/gdi/Bitmap.h"
#include "platform/windows/Clipboard.h"

class CWnd;
class CClipboardDlg;

// One entry of the history, owned by it.
struct tagClipboardItem {
    int id = 0;
    int kind = CF_UNICODETEXT;  // CF_BITMAP: a picture in bitmap; CF_UNICODETEXT: a text in text
    CString text;
    // What the list's row and tooltip show of the text, made when it is recorded.
    CString rowText;
    CString tipText;
    CBitmap bitmap;
    RECT rect{0, 0, 0, 0};  // the row in the list window as laid out by its last paint
    int hovered = 0;
};

class CClipboardHistory {
public:
    static CClipboardHistory* GetInstance();
    static constexpr std::size_t kMaxItems = 10;

    // Takes the clipboard's picture, or else its text, as the newest item, unless the copying program marked it as
    // secret (a password manager's entry); an empty or already stored text adds nothing. Then tells the dialogs and
    // passes WM_DRAWCLIPBOARD on to the next viewer.
    void CaptureClipboard(CWnd* window);
    // Passes WM_DRAWCLIPBOARD on to the next viewer (unless that is the window itself) without recording anything.
    void PassOnChange(CWnd* window);
    // True when a text item holds exactly that text.
    bool ContainsText(const CString& text) const;
    // Frees the item with that id and tells the dialogs; an id not in the history does nothing.
    void RemoveItem(int id);
    // Posts UWM_CLIPBOARD_CHANGED to every registered dialog that still has its window.
    void NotifyDialogs();
    // Leaves the viewer chain and frees the items (the main frame, when it is destroyed).
    void Release(CWnd* window);
    // Forgets every item, and tells the dialogs (at log-out: what one user copied is not shown to the next).
    void Clear();

    // Stores a text (trimmed; nothing when empty or already stored) / a picture (the history takes the bitmap and
    // deletes it) as the newest item; returns its id, or -1 when nothing was stored. The dialogs are not told.
    int AddText(const CString& text);
    int AddPicture(HBITMAP bitmap);
    // The item with that id, or null when the history holds none (any more).
    const tagClipboardItem* FindItem(int id) const;

    void RegisterDialog(CClipboardDlg* dialog);
    void UnregisterDialog(CClipboardDlg* dialog);

    HWND m_hNextViewer = nullptr;
    std::vector<std::unique_ptr<tagClipboardItem>> m_items;
    std::vector<CClipboardDlg*> m_dialogs;

private:
    CClipboardHistory() = default;
    int AddItem(std::unique_ptr<tagClipboardItem> item);
    int m_nNextId = 0;
};

// A new bitmap of the same size and depth holding the same pixels; null when it cannot be made.
HBITMAP DuplicateBitmap(HBITMAP source);
