/*
 * Checks the verb, then the file text, then the parsed address, and passes only an http or https
 * URL with a host on to the desktop. The first check that fails decides the code returned.
 */
#include "platform/ShellExecute.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {

HINSTANCE Result(std::uintptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
    if (verb && QString::fromWCharArray(verb).compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return Result(SE_ERR_ACCESSDENIED);
    if (!file || !*file)
        return Result(SE_ERR_FNF);
    const QUrl url(QString::fromWCharArray(file), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return Result(SE_ERR_ACCESSDENIED);
    // 42 only has to be above 32, the limit callers test for success.
    return QDesktopServices::openUrl(url) ? Result(42) : Result(SE_ERR_NOASSOC);
}
