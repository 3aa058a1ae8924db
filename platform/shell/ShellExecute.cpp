// The shell's "open" verb over the desktop's URL handling (xdg-open and the like). Only web pages and existing
// local documents and folders are handed over: the desktop would run a program, script or launcher it is given,
// and nothing here may run code.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QString>
#include <QUrl>

#include "platform/shell/Shell.h"

namespace {

// Any value above 32 reports success.
constexpr INT_PTR kOpened = 42;

HINSTANCE Answer(INT_PTR code) {
    return reinterpret_cast<HINSTANCE>(code);
}

QString ToQString(LPCWSTR text) {
    return text ? QString::fromWCharArray(text) : QString();
}

// Types whose default handler runs them: native programs and libraries, scripts, desktop launchers, programs of
// other systems (run by compatibility layers when installed) and self-contained packages of code.
bool IsProgramType(const QMimeType& mime) {
    static const char* const kProgramTypes[] = {
        "application/x-executable", "application/x-pie-executable",
        "application/x-sharedlib",  "application/x-shellscript",
        "application/x-desktop",    "application/x-ms-dos-executable",
        "application/x-msdownload", "application/vnd.microsoft.portable-executable",
        "application/x-msi",        "application/x-ms-shortcut",
        "application/x-bat",        "application/vnd.appimage",
        "application/java-archive", "application/x-java-jnlp-file",
    };
    for (const char* type : kProgramTypes) {
        if (mime.inherits(QLatin1String(type)))
            return true;
    }
    return false;
}

// Judged by the content alone and by the name alone, so neither a program under a picture's name nor a script
// without its first line passes.
bool IsProgram(const QFileInfo& file) {
    QMimeDatabase db;
    return IsProgramType(db.mimeTypeForFile(file.absoluteFilePath(), QMimeDatabase::MatchContent)) ||
           IsProgramType(db.mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension));
}

bool IsWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

INT_PTR OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url) ? kOpened : SE_ERR_NOASSOC;
}

INT_PTR OpenWebAddress(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return SE_ERR_ACCESSDENIED;
    }
    return OpenUrl(url);
}

INT_PTR OpenFolder(const QString& path) {
    if (!QDir::isAbsolutePath(path))
        return SE_ERR_ACCESSDENIED;
    const QFileInfo folder(path);
    if (!folder.exists())
        return SE_ERR_PNF;
    if (!folder.isDir())
        return SE_ERR_ACCESSDENIED;
    return OpenUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

INT_PTR OpenLocal(const QString& path, bool folderOnly) {
    if (!QDir::isAbsolutePath(path))
        return SE_ERR_ACCESSDENIED;
    const QFileInfo file(path);
    if (!file.exists())
        return SE_ERR_FNF;
    if (file.isDir())
        return OpenUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    if (folderOnly || !file.isFile() || IsProgram(file))
        return SE_ERR_ACCESSDENIED;
    return OpenUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

QString Unquoted(QString text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// The file manager's command line: a folder, or "/select,<path>" (after an optional "/e,") for the folder that
// holds the path.
INT_PTR OpenFileManager(const QString& parameters) {
    QString rest = parameters.trimmed();
    if (rest.startsWith(QLatin1String("/e,"), Qt::CaseInsensitive))
        rest = rest.mid(3);
    if (rest.startsWith(QLatin1String("/select,"), Qt::CaseInsensitive)) {
        const QString target = Unquoted(rest.mid(8));
        if (!QDir::isAbsolutePath(target))
            return SE_ERR_ACCESSDENIED;
        const QFileInfo file(target);
        if (!file.exists())
            return SE_ERR_FNF;
        return OpenFolder(file.absolutePath());
    }
    return OpenFolder(Unquoted(rest));
}

bool IsFileManager(const QString& file) {
    return file.compare(QLatin1String("explorer"), Qt::CaseInsensitive) == 0 ||
           file.compare(QLatin1String("explorer.exe"), Qt::CaseInsensitive) == 0;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR, INT) {
    const QString verb = ToQString(operation).toLower();
    const bool explore = verb == QLatin1String("explore");
    if (!verb.isEmpty() && verb != QLatin1String("open") && !explore)
        return Answer(SE_ERR_NOASSOC);
    const QString target = ToQString(file).trimmed();
    if (target.isEmpty())
        return Answer(SE_ERR_FNF);
    if (IsFileManager(target))
        return Answer(OpenFileManager(ToQString(parameters)));
    if (IsWebAddress(target))
        return Answer(explore ? SE_ERR_NOASSOC : OpenWebAddress(target));
    return Answer(OpenLocal(target, explore));
}
