// The folder browser over Qt's own directory dialog, which runs inside the program (so a test can answer it).
#include "platform/shell/FolderBrowser.h"

#include <QDir>
#include <QFileDialog>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

namespace {

// An item list is a heap copy of the path, zero-terminated.
PIDLIST_ABSOLUTE MakeList(const std::wstring& path) {
    // The extra element holds the terminating zero, so "/tmp" takes five wchar_t. It comes from
    // malloc because CoTaskMemFree releases it with free.
    auto* memory = static_cast<wchar_t*>(std::malloc((path.size() + 1) * sizeof(wchar_t)));
    if (!memory)
        return nullptr;
    std::wmemcpy(memory, path.c_str(), path.size() + 1);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(memory);
}

// Undoes the cast in MakeList, so it is valid only for lists made there.
const wchar_t* PathOf(LPCITEMIDLIST list) {
    return reinterpret_cast<const wchar_t*>(list);
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info) {
    if (!info)
        return nullptr;
    // A child window given as owner is replaced by its top-level window, which then serves for
    // both the dialog's parent and ExecOverOwner.
    HWND owner = info->hwndOwner ? ::GetAncestor(info->hwndOwner, GA_ROOT) : nullptr;
    QFileDialog dialog(platform::detail::DialogParentOf(owner));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (info->lpszTitle && *info->lpszTitle)
        dialog.setWindowTitle(QString::fromWCharArray(info->lpszTitle));
    const QString start = info->pidlRoot ? QString::fromWCharArray(PathOf(info->pidlRoot)) : QString();
    // Emptiness is tested separately because QDir takes an empty path as the current directory,
    // which exists. A start folder that has since been deleted falls back to the home folder too.
    dialog.setDirectory(!start.isEmpty() && QDir(start).exists() ? start : QDir::homePath());

    const int answer = platform::detail::ExecOverOwner(dialog, owner);
    const QStringList chosen = dialog.selectedFiles();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        return nullptr;
    const QString folder = QDir::cleanPath(chosen.front());
    if (info->pszDisplayName) {
        // The cut leaves room for the zero in the caller's MAX_PATH characters.
        const std::wstring name = QDir(folder).dirName().left(MAX_PATH - 1).toStdWString();
        std::wmemcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
    }
    return MakeList(folder.toStdWString());
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
    if (!list || !path)
        return FALSE;
    const std::size_t length = std::wcslen(PathOf(list));
    // A path of MAX_PATH - 1 characters still fits; a longer one is refused and leaves an empty
    // string, not a cut path.
    if (length + 1 > MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    std::wmemcpy(path, PathOf(list), length + 1);
    return TRUE;
}

void CoTaskMemFree(void* memory) {
    std::free(memory);
}
