/*
 * Gathers tasks and category links in memory and writes them out together as the program's desktop
 * entry. InitializeList has to come first: adding and committing return FALSE until it has set
 * m_started, which a successful commit or AbortList clears again. Shell link objects are copied
 * into plain strings on adding, so the commit needs nothing from them later. GetDataHome is joined
 * directly to the folder names, so its value has to end in a slash.
 */
#include "platform/shell/JumpList.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include "platform/gdi/GdiInternal.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/system/Folders.h"
#include "platform/windows/Resources.h"
#include "platform/windows/WinThread.h"

using platform::detail::DesktopEscapeValue;
using platform::detail::DesktopExecArgument;
using platform::detail::IsDesktopValueText;
using platform::detail::SplitCommandLine;

namespace {

constexpr int kProgramIconSize = 32;

QString ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return QString::fromWCharArray(path);
}

QString ProgramName() {
    return QFileInfo(ProgramPath()).fileName();
}

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// Two layers, in this order: each argument is quoted for the command line, then the joined line is
// escaped as a desktop entry value. A reader undoes them the other way round, so swapping them
// would damage backslashes.
QString ExecLine(const std::wstring& path, const std::wstring& arguments) {
    QStringList parts{DesktopExecArgument(Q(path))};
    for (const QString& arg : SplitCommandLine(Q(arguments)))
        parts << DesktopExecArgument(arg);
    return DesktopEscapeValue(parts.join(u' '));
}

// The program file's icon, put into the user's icon theme folder under the program's name; the Icon value.
QString ProgramIconName() {
    const QString name = QFileInfo(ProgramPath()).completeBaseName();
    const QString folder = QString::fromStdWString(platform::GetDataHome()) +
                           QStringLiteral("icons/hicolor/%1x%1/apps/").arg(kProgramIconSize);
    const QString file = folder + name + QStringLiteral(".png");
    // A picture that is already there is kept; the icon is drawn and written only when the file is
    // absent.
    if (!QFileInfo::exists(file)) {
        QImage image = platform::detail::IconImage(platform::LoadProgramFileIcon(), kProgramIconSize, kProgramIconSize);
        if (image.isNull() || !QDir().mkpath(folder))
            return QString();
        QSaveFile out(file);
        // QSaveFile puts the file in place only on commit, so a failed save leaves no partial
        // picture for the check above to find. The empty result makes CommitList leave out the
        // Icon line.
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
            return QString();
    }
    return name;
}

QString IconValue(const std::wstring& icon) {
    if (icon.empty())
        return QString();
    // Comparing QFileInfo objects compares the files, so another spelling of the program's path
    // matches as well.
    if (QFileInfo(Q(icon)) == QFileInfo(ProgramPath()))
        return ProgramIconName();
    return DesktopEscapeValue(Q(icon));
}

}  // namespace

namespace platform {

std::wstring DesktopEntryFileName() {
    // Keeps the program file's extension, unlike the icon name: "viewer.bin" gives
    // "viewer.bin.desktop" but the icon "viewer".
    return (ProgramName() + QStringLiteral(".desktop")).toStdWString();
}

std::wstring DesktopEntryPath() {
    return GetDataHome() + L"applications/" + DesktopEntryFileName();
}

}  // namespace platform

CJumpList::CJumpList(BOOL autoCommit) : m_autoCommit(autoCommit) {}

CJumpList::~CJumpList() {
    // m_started is false after a successful commit, so the list is not written twice. A list that
    // was started but left empty is still committed and replaces the earlier actions with none.
    if (m_autoCommit && m_started)
        CommitList();
}

BOOL CJumpList::InitializeList() {
    m_tasks.clear();
    m_categories.clear();
    m_started = !platform::GetDataHome().empty();
    return m_started ? TRUE : FALSE;
}

bool CJumpList::ReadLink(IShellLinkW* link, Link& out) {
    if (!link)
        return false;
    // One buffer serves all three calls, so each result is copied into out before the next call
    // overwrites it.
    wchar_t buffer[1024] = {};
    if (FAILED(link->GetPath(buffer, 1024, nullptr, 0)))
        return false;
    out.path = buffer;
    if (FAILED(link->GetArguments(buffer, 1024)))
        return false;
    out.arguments = buffer;
    int index = 0;
    if (FAILED(link->GetIconLocation(buffer, 1024, &index)))
        return false;
    out.icon = buffer;
    IPropertyStore* store = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store))) && store) {
        PROPVARIANT title;
        if (SUCCEEDED(store->GetValue(PKEY_Title, &title)) && title.vt == VT_LPWSTR)
            out.title = title.pwszVal;
        // Has to follow the copy of the title, because clearing frees the string pwszVal points
        // to.
        PropVariantClear(&title);
        store->Release();
    }
    // Without a title property, "/usr/bin/editor.sh" is shown as "editor".
    if (out.title.empty())
        out.title = QFileInfo(Q(out.path)).completeBaseName().toStdWString();
    return !out.path.empty() && IsDesktopValueText(Q(out.arguments)) && IsDesktopValueText(Q(out.path)) &&
           IsDesktopValueText(Q(out.icon));
}

BOOL CJumpList::AddTask(LPCWSTR targetExecutablePath, LPCWSTR commandLineArgs, LPCWSTR title, LPCWSTR iconPath,
                        int iconIndex) {
    if (!m_started || !targetExecutablePath || !title)
        return FALSE;
    Link link{targetExecutablePath, commandLineArgs ? commandLineArgs : L"", title, iconPath ? iconPath : L""};
    (void)iconIndex;  // launchers show one picture per file
    // The same conditions ReadLink sets for a link object; null arguments or a null icon have
    // become empty strings by now.
    if (link.path.empty() || !IsDesktopValueText(Q(link.arguments)) || !IsDesktopValueText(Q(link.path)) ||
        !IsDesktopValueText(Q(link.icon)))
        return FALSE;
    m_tasks.push_back(std::move(link));
    return TRUE;
}

BOOL CJumpList::AddTask(IShellLinkW* link) {
    Link read;
    if (!m_started || !ReadLink(link, read))
        return FALSE;
    m_tasks.push_back(std::move(read));
    return TRUE;
}

BOOL CJumpList::AddDestination(LPCWSTR category, IShellLinkW* link) {
    Link read;
    if (!m_started || !category || !ReadLink(link, read))
        return FALSE;
    // A linear search over a vector keeps the categories in the order they were first used, which
    // is the order CommitList writes them in.
    for (auto& [name, links] : m_categories) {
        if (name == category) {
            links.push_back(std::move(read));
            return TRUE;
        }
    }
    m_categories.emplace_back(category, std::vector<Link>{std::move(read)});
    return TRUE;
}

// Clearing m_started also keeps the destructor from committing the dropped list.
void CJumpList::AbortList() {
    m_tasks.clear();
    m_categories.clear();
    m_started = false;
}

BOOL CJumpList::CommitList() {
    if (!m_started)
        return FALSE;
    // Points into m_tasks and m_categories, so neither may change until the text is built.
    std::vector<const Link*> actions;
    for (const Link& task : m_tasks)
        actions.push_back(&task);
    std::size_t links = 0;
    for (const auto& category : m_categories) {
        for (const Link& link : category.second) {
            // Only category links count against the limit, and the earliest added win: 3 tasks and
            // 12 links give 13 actions.
            if (links++ < GetMaxSlots())
                actions.push_back(&link);
        }
    }

    QString name = QString::fromWCharArray(AfxGetAppName());
    if (name.isEmpty() || !IsDesktopValueText(name))
        name = QFileInfo(ProgramPath()).completeBaseName();
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + DesktopEscapeValue(name) +
                   QStringLiteral("\nExec=") + ExecLine(ProgramPath().toStdWString(), L"");
    const QString icon = ProgramIconName();
    if (!icon.isEmpty())
        text += QStringLiteral("\nIcon=") + icon;
    // Desktops match a running window's WM_CLASS with this value to group it under this launcher.
    text += QStringLiteral("\nStartupWMClass=") + DesktopEscapeValue(QFileInfo(ProgramPath()).completeBaseName());
    QStringList ids;
    // The ids join the Actions line to the groups below: two actions give
    // "Actions=action1;action2;" and the headings "[Desktop Action action1]" and "[Desktop Action
    // action2]".
    for (std::size_t i = 0; i < actions.size(); ++i)
        ids << QStringLiteral("action%1").arg(i + 1);
    text += QStringLiteral("\nActions=") + ids.join(u';') + (ids.isEmpty() ? QString() : QStringLiteral(";")) + u'\n';
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Link& link = *actions[i];
        text += QStringLiteral("\n[Desktop Action ") + ids[static_cast<qsizetype>(i)] + QStringLiteral("]\nName=") +
                DesktopEscapeValue(Q(link.title)) + QStringLiteral("\nExec=") + ExecLine(link.path, link.arguments);
        const QString linkIcon = IconValue(link.icon);
        if (!linkIcon.isEmpty())
            text += QStringLiteral("\nIcon=") + linkIcon;
        text += u'\n';
    }

    const QString folder = QString::fromStdWString(platform::GetDataHome()) + QStringLiteral("applications");
    if (!QDir().mkpath(folder))
        return FALSE;
    QSaveFile file(QString::fromStdWString(platform::DesktopEntryPath()));
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    file.write(text.toUtf8());
    // Also reports an error from the write above, in which case the previous entry stays
    // untouched.
    if (!file.commit())
        return FALSE;
    // Reached only on success; after a failure the list stays started, so CommitList can be called
    // again and the destructor retries when automatic commit is on.
    m_started = false;
    return TRUE;
}
