/*
 * Runs Qt's file picker behind the CFileDialog interface. The constructor stores the caller's
 * settings in m_ofn and a few strings, and DoModal reads them only when it builds the picker. An
 * accepted run leaves its paths in m_chosen, which the path getters and the position walk read
 * afterwards. The folder of the last accepted choice is shared by all dialogs in the process.
 */
#include "platform/shell/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Where the next dialog without a folder of its own opens: where the user last chose files, as desktop file
// dialogs do, and the home folder before that or once that folder has gone (never the program's working folder).
QString& LastFolder() {
    static QString folder;
    return folder;
}

QString ToQt(const CString& s) {
    return QString::fromWCharArray(s.GetString(), s.GetLength());
}
CString FromQt(const QString& s) {
    return CString(s.toStdWString().c_str());
}

// "*.*" means every file on the desktop the filters were written for; here a name needs no dot.
QString Pattern(QString pattern) {
    pattern = pattern.trimmed();
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent, DWORD, BOOL vistaStyle)
    : m_bOpenFileDialog(openFileDialog),
      m_bVistaStyle(vistaStyle),
      m_strFilter(filter ? filter : L""),
      m_strDefExt(defExt ? defExt : L""),
      m_strInitialName(fileName ? fileName : L"") {
    m_pParentWnd = parent;
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER;
    // These pointers refer to the text inside m_strFilter and m_strDefExt, so changing either
    // string later would leave m_ofn pointing at freed or stale text.
    m_ofn.lpstrFilter = m_strFilter.GetString();
    m_ofn.lpstrDefExt = m_strDefExt.GetString();
}

CFileDialog::~CFileDialog() = default;

// Turns description and pattern pairs into Qt name filters: "Text|*.txt;*.log|All|*.*||" becomes
// "Text (*.txt *.log)" and "All (*)". The pair of empty parts left by the closing bars ends the
// list, and a last part without a partner is ignored.
std::vector<CString> CFileDialog::ParseFilter(LPCTSTR filter) {
    std::vector<CString> result;
    if (!filter)
        return result;
    QStringList parts = QString::fromWCharArray(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << Pattern(p);
        result.push_back(FromQt(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')));
    }
    return result;
}

INT_PTR CFileDialog::DoModal() {
    using platform::detail::FindLive;
    // Cleared before anything is shown, so after a cancelled run the getters return empty strings
    // rather than the paths of an earlier run.
    m_chosen.clear();
    HWND owner = m_ofn.hwndOwner ? m_ofn.hwndOwner : (m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
    // The owner may be a child control; the picker has to be modal over the whole top-level window
    // that holds it.
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    QFileDialog dialog(platform::detail::DialogParentOf(owner));
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpenFileDialog) {
        dialog.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                                : QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so the question is switched off when the flag is
        // missing.
        if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (!m_bVistaStyle)
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList filters;
    for (const CString& f : ParseFilter(m_ofn.lpstrFilter))
        filters << ToQt(f);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // A default extension with wildcards ("*.*") adds nothing to a typed name.
    QString defExt = m_ofn.lpstrDefExt ? QString::fromWCharArray(m_ofn.lpstrDefExt) : QString();
    // Both ".txt" and "txt" set the suffix "txt".
    if (!defExt.isEmpty() && !defExt.contains(QLatin1Char('*')) && !defExt.contains(QLatin1Char('?'))) {
        dialog.setDefaultSuffix(defExt.startsWith(QLatin1Char('.')) ? defExt.mid(1) : defExt);
    }
    // A folder named by the caller wins, then the last one used, then home. The isEmpty test
    // matters because an empty QDir path means the working folder, which would pass the exists
    // test.
    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
        dialog.setDirectory(QString::fromWCharArray(m_ofn.lpstrInitialDir));
    else
        dialog.setDirectory(!LastFolder().isEmpty() && QDir(LastFolder()).exists() ? LastFolder() : QDir::homePath());
    // Done after the folder is set, because a bare file name is taken relative to the picker's
    // current folder.
    if (!m_strInitialName.IsEmpty())
        dialog.selectFile(ToQt(m_strInitialName));
    if (m_ofn.lpstrTitle && *m_ofn.lpstrTitle)
        dialog.setWindowTitle(QString::fromWCharArray(m_ofn.lpstrTitle));

    int answer = platform::detail::ExecOverOwner(dialog, owner);
    if (answer != QDialog::Accepted)
        return IDCANCEL;
    for (const QString& file : dialog.selectedFiles())
        m_chosen.push_back(FromQt(file));
    // Reached only after an accepted run, so cancelling leaves the remembered folder as it was.
    // With several files the first one decides.
    if (!m_chosen.empty())
        LastFolder() = QFileInfo(ToQt(m_chosen.front())).absolutePath();
    // Accepting without any file counts as a cancel, so IDOK guarantees at least one path to the
    // getters.
    return m_chosen.empty() ? IDCANCEL : IDOK;
}

// With several files chosen, this and the other name getters describe the first one only;
// GetNextPathName reaches the rest.
CString CFileDialog::GetPathName() const {
    return m_chosen.empty() ? CString() : m_chosen.front();
}

CString CFileDialog::GetFileName() const {
    return m_chosen.empty() ? CString() : FromQt(QFileInfo(ToQt(m_chosen.front())).fileName());
}

// Only the last extension is removed: "a.tar.gz" gives "a.tar" here and "gz", without a dot, from
// GetFileExt.
CString CFileDialog::GetFileTitle() const {
    return m_chosen.empty() ? CString() : FromQt(QFileInfo(ToQt(m_chosen.front())).completeBaseName());
}

CString CFileDialog::GetFileExt() const {
    return m_chosen.empty() ? CString() : FromQt(QFileInfo(ToQt(m_chosen.front())).suffix());
}

CString CFileDialog::GetFolderPath() const {
    return m_chosen.empty() ? CString() : FromQt(QFileInfo(ToQt(m_chosen.front())).absolutePath());
}

POSITION CFileDialog::GetStartPosition() const {
    // Positions count from 1, so the first one is not null.
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

// A position is the 1-based index of the next path, stored in a pointer that is not to be
// dereferenced. With two files, position 1 returns m_chosen[0] and moves to 2, which returns
// m_chosen[1] and becomes null, ending the caller's loop. A null or out-of-range position gives an
// empty string and is set to null.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    auto index = reinterpret_cast<std::uintptr_t>(pos);
    if (index == 0 || index > m_chosen.size()) {
        pos = nullptr;
        return CString();
    }
    CString path = m_chosen[index - 1];
    pos = index < m_chosen.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return path;
}
