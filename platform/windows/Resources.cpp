/*
 * Keeps a process-wide registry of dialogs, menus, accelerators, strings and images, each looked
 * up by numeric id. Registration stores a resource or replaces the one under the same id, and
 * lookups hand back pointers into the registry or, for strings, a copy. Icon and cursor handles
 * are built from the registered images on first request and cached, so repeated loads give the
 * same handle. One mutex guards it all and is not recursive, so no function may call another
 * locking one while holding it.
 */
#include "platform/windows/Resources.h"

#include <QImage>

#include <map>
#include <mutex>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/IconInternal.h"
#include "platform/windows/WinUser.h"

namespace platform {
namespace {

// Find functions return pointers that outlive the lock, which works because std::map never moves
// its elements when others are inserted. Registering an id again assigns into the same element, so
// an earlier pointer then sees the new contents.
struct Store {
    std::mutex mutex;
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, MenuTemplate> menus;
    std::map<UINT, AcceleratorTemplate> accelerators;
    std::map<UINT, std::wstring> strings;
    std::map<UINT, ImageResource> icons;
    std::map<UINT, ImageResource> cursors;
    std::map<UINT, HICON> iconHandles;
    std::map<UINT, HCURSOR> cursorHandles;
};

Store& TheStore() {
    // Built on first use, so registering from another file's static initialiser works whatever the
    // initialisation order.
    static Store* store = new Store();  // resources live as long as the process
    return *store;
}

// Reads the pixels row by row from the top: at width 16, pixel (3, 2) is entry 2 * 16 + 3 = 35.
// Pixels beyond the end of a short array become 0, fully transparent.
QImage ToImage(const ImageResource& r) {
    QImage image(r.width, r.height, QImage::Format_ARGB32);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * r.width + x;
            image.setPixel(x, y, i < r.argb.size() ? r.argb[i] : 0);
        }
    }
    return image;
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate dialog) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    // std::move is just a cast, so the id is still intact when it is read as the key; the contents
    // move when the assignment itself runs.
    TheStore().dialogs[dialog.id] = std::move(dialog);
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    auto it = TheStore().dialogs.find(id);
    return it == TheStore().dialogs.end() ? nullptr : &it->second;
}

void RegisterMenuTemplate(MenuTemplate menu) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().menus[menu.id] = std::move(menu);
}

const MenuTemplate* FindMenuTemplate(UINT id) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    auto it = TheStore().menus.find(id);
    return it == TheStore().menus.end() ? nullptr : &it->second;
}

void RegisterAccelerators(AcceleratorTemplate table) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().accelerators[table.id] = std::move(table);
}

const AcceleratorTemplate* FindAccelerators(UINT id) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    auto it = TheStore().accelerators.find(id);
    return it == TheStore().accelerators.end() ? nullptr : &it->second;
}

void RegisterString(UINT id, std::wstring text) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().strings[id] = std::move(text);
}

// Copies the text while the lock is held; when the id is unknown, out keeps its old value.
bool LoadResourceString(UINT id, std::wstring& out) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    auto it = TheStore().strings.find(id);
    if (it == TheStore().strings.end()) return false;
    out = it->second;
    return true;
}

void RegisterIcon(ImageResource icon) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().icons[icon.id] = std::move(icon);
}

void RegisterCursor(ImageResource cursor) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    TheStore().cursors[cursor.id] = std::move(cursor);
}

const ImageResource* FindIconResource(UINT id) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    auto it = TheStore().icons.find(id);
    return it == TheStore().icons.end() ? nullptr : &it->second;
}

// Picks the icon with the lowest id, as the map is sorted: of 128 and 101 it loads 101. The inner
// block ends the lock before LoadResourceIcon takes the same mutex, which would otherwise
// deadlock.
HICON LoadProgramFileIcon() {
    UINT first = 0;
    {
        std::lock_guard<std::mutex> lock(TheStore().mutex);
        if (TheStore().icons.empty()) return nullptr;
        first = TheStore().icons.begin()->first;
    }
    return LoadResourceIcon(first);
}

// The lock covers both the lookup and the creation, so two threads asking at once cannot build two
// handles for one id. A miss is not cached, so a cursor registered later is still found.
HCURSOR LoadResourceCursor(UINT id) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    auto& handles = TheStore().cursorHandles;
    if (auto it = handles.find(id); it != handles.end()) return it->second;
    auto it = TheStore().cursors.find(id);
    if (it == TheStore().cursors.end()) return nullptr;
    HCURSOR cursor = detail::CreateIconFromImage(ToImage(it->second), true, it->second.hotX, it->second.hotY);
    // The cached handle goes to every later caller of this id, so it is marked shared before being
    // stored.
    cursor->shared = true;
    handles[id] = cursor;
    return cursor;
}

HICON LoadResourceIcon(UINT id) {
    std::lock_guard<std::mutex> lock(TheStore().mutex);
    auto& handles = TheStore().iconHandles;
    if (auto it = handles.find(id); it != handles.end()) return it->second;
    auto it = TheStore().icons.find(id);
    if (it == TheStore().icons.end()) return nullptr;
    HICON icon = detail::CreateIconFromImage(ToImage(it->second));
    icon->shared = true;
    handles[id] = icon;
    return icon;
}

}  // namespace platform

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    // Names given as text are not supported; the pointer has to carry a numeric id, as
    // MAKEINTRESOURCE produces.
    if (!IS_INTRESOURCE(name)) return nullptr;
    UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    // Without an instance, these ids all yield one blank 32 by 32 icon; with an instance, the same
    // ids are looked up in the registry.
    if (instance == nullptr && id >= 32512 && id <= 32518) {
        static HICON application = nullptr;
        if (!application) {
            QImage image(32, 32, QImage::Format_ARGB32);
            // A new QImage has undefined contents, so it has to be filled before use.
            image.fill(Qt::transparent);
            application = platform::detail::CreateIconFromImage(image);
            application->shared = true;
        }
        return application;
    }
    return platform::LoadResourceIcon(id);
}

namespace platform::detail {

// Gives a null image for a null handle or one without a picture. A width or height of 0 or less
// keeps the icon's own size; otherwise the picture is stretched to fit, so 32 by 16 asked for as
// 16 by 16 loses its proportions. The handle's own image stays unchanged, as the work is done on a
// copy.
QImage IconImage(HICON icon, int width, int height) {
    if (!icon) return QImage();
    QImage image = icon->image;
    // A cursor may hold its picture only in the QCursor, so that pixmap is the fallback.
    if (image.isNull() && icon->isCursor) image = icon->cursor.pixmap().toImage();
    if (image.isNull()) return QImage();
    if (width > 0 && height > 0 && image.size() != QSize(width, height)) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace platform::detail
