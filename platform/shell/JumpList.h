// CJumpList: the list of tasks and recent links the desktop offers on the program's launcher. A commit writes it as
// the Actions of the program's own desktop entry, $XDG_DATA_HOME/applications/<program>.desktop (with its icon),
// replacing the file in one step; the desktop keeps showing the last committed list, also across runs. Tasks come
// first, then the links of each category in the order they were added (launchers show no category names). Each
// argument of a link goes into the action's command with the desktop entry's quoting (a link whose path, arguments
// or icon hold a control character is refused); titles are escaped.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Win32Types.h"
#include "platform/shell/ShellLink.h"

class CJumpList {
public:
    explicit CJumpList(BOOL autoCommit = TRUE);
    // Commits a started list when automatic commit is on.
    virtual ~CJumpList();
    CJumpList(const CJumpList&) = delete;
    CJumpList& operator=(const CJumpList&) = delete;

    // Starts a new, empty list; FALSE when the desktop has no place for one (no data folder).
    BOOL InitializeList();
    // A task: the program with the arguments, shown with the title and the icon (the program file's own icon when
    // the icon path is the program file).
    BOOL AddTask(LPCWSTR targetExecutablePath, LPCWSTR commandLineArgs, LPCWSTR title, LPCWSTR iconPath, int iconIndex);
    BOOL AddTask(IShellLinkW* link);
    // A link in a custom category; its title is the link's PKEY_Title (the program file's name without one).
    BOOL AddDestination(LPCWSTR category, IShellLinkW* link);
    // Writes the list; FALSE when no list was started or the file cannot be written.
    BOOL CommitList();
    // Drops the list being built; the committed one stays.
    void AbortList();
    void SetAutoCommit(BOOL autoCommit) { m_autoCommit = autoCommit; }
    // How many links the desktop shows besides the tasks.
    UINT GetMaxSlots() const { return 10; }

private:
    struct Link {
        std::wstring path, arguments, title, icon;
    };
    static bool ReadLink(IShellLinkW* link, Link& out);

    std::vector<Link> m_tasks;
    std::vector<std::pair<std::wstring, std::vector<Link>>> m_categories;
    bool m_started = false;
    BOOL m_autoCommit;
};

namespace platform {
// The program's desktop entry: its file name (<program file name>.desktop) and full path.
std::wstring DesktopEntryFileName();
std::wstring DesktopEntryPath();
}  // namespace platform
