/*
 * Both public functions pass the text through Checked and answer an empty string when it comes
 * back invalid. The check looks at the raw characters first, then at the scheme and host QUrl
 * found. Nothing is kept between calls.
 */
#include "platform/shell/WebAddress.h"

#include <QString>
#include <QUrl>

#include <cstdint>

namespace {

bool HasForbiddenCharacter(const std::wstring& text) {
    for (wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        // The ranges cover controls and spaces, direction marks such as U+202E, surrogate values
        // and numbers past the last Unicode code point, U+10FFFF.
        if (code <= 0x20 || (code >= 0x7F && code <= 0xA0) || code == 0x061C || code == 0x200E || code == 0x200F ||
            (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x3000 ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return true;
    }
    return false;
}

// The parsed address when it is one the program may open; an invalid QUrl otherwise.
QUrl Checked(const std::wstring& address) {
    if (address.empty() || HasForbiddenCharacter(address))
        return {};
    // StrictMode refuses a malformed address, where the tolerant mode would repair it into another
    // one.
    QUrl url(QString::fromStdWString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host(QUrl::EncodeUnicode).isEmpty())
        return {};
    return url;
}

}  // namespace

std::wstring CanonicalWebAddress(const std::wstring& address) {
    const QUrl url = Checked(address);
    return url.isValid() ? url.toString(QUrl::FullyEncoded).toStdWString() : std::wstring();
}

std::wstring WebAddressDisplayTarget(const std::wstring& address) {
    QUrl url = Checked(address);
    if (!url.isValid())
        return {};
    const QString host = url.host(QUrl::EncodeUnicode);
    // With the user part gone, the host directly follows "://", which the replacement below relies
    // on.
    url.setUserInfo(QString());
    QString shown = url.toDisplayString(QUrl::RemoveUserInfo);
    // The display form writes the host in its own letters; show its ASCII form instead.
    const QString unicodeHost = url.host(QUrl::PrettyDecoded);
    const int at = shown.indexOf(QLatin1String("://")) + 3;
    if (at >= 3 && shown.mid(at, unicodeHost.size()) == unicodeHost)
        shown.replace(at, unicodeHost.size(), host);
    return shown.toStdWString();
}
