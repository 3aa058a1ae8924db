/*
 * Answers registry calls from ordinary files. Open turns a path under HKEY_CURRENT_USER into a
 * heap-allocated RegistryKey, and the handle is that object's address until RegCloseKey deletes
 * it. The key's kind then decides where a value lives: under the Run key it is a desktop autostart
 * entry, under the application's key it is an entry of the profile file. Text crosses the
 * interface as wchar_t with sizes in bytes, through CopyText on the way out and TextOf on the way
 * in.
 */
#include "platform/system/Registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/shell/DesktopEntry.h"
#include "platform/system/Folders.h"
#include "platform/system/Profile.h"
#include "platform/base/Win32Constants.h"

namespace {

// Container is a key on the way to one of the other two, such as Software: it can be opened and
// used as a parent, but a query finds no value in it and a write is denied.
enum class KeyKind { Container, Profile, Run };

// What an open key handle points at. The path is kept in its original case; matching ignores case, as the
// registry does.
struct RegistryKey {
    std::wstring path;
    KeyKind kind = KeyKind::Container;
    std::wstring section;  // for Profile: the part of the path below the application's key
};

// Must stay in lower case, since Resolve compares it with a lowered path.
const wchar_t kRunPath[] = L"software\\microsoft\\windows\\currentversion\\run";

std::wstring Lower(std::wstring text) {
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Gives paths one form for comparing: "/Software/Quillfen/" becomes "Software\Quillfen". Doubled
// separators inside the path are kept.
std::wstring Normalise(std::wstring path) {
    for (auto& c : path)
        if (c == L'/')
            c = L'\\';
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    while (!path.empty() && path.front() == L'\\')
        path.erase(0, 1);
    return path;
}

std::wstring ProfileRoot() {
    // The profile file is <config>/<company>/<application>.conf; its key is Software\<company>\<application>.
    std::wstring file = platform::GetProfilePath();
    std::wstring config = platform::GetConfigHome();
    // With the configuration folder "/home/u/.config/" and the default names,
    // "Quillfen/Vorbel.conf" is left, then "Quillfen/Vorbel", and the result is
    // "Software\Quillfen\Vorbel". It is worked out at each Resolve, so it follows SetProfileName.
    std::wstring below = file.substr(config.size());
    below = below.substr(0, below.size() - 5);  // ".conf"
    return Normalise(L"Software\\" + below);
}

bool IsPrefixOf(const std::wstring& prefix, const std::wstring& path) {
    // The separator test stops a name from matching half of another: "software\quill" is no prefix
    // of "software\quillfen".
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == L'\\';
}

// Sorts a full path into a kind, and fails for one that is neither a known key, nor below the
// application's key, nor above either of them. Keys below Run are not known.
bool Resolve(const std::wstring& fullPath, RegistryKey& key) {
    std::wstring lower = Lower(fullPath);
    std::wstring run = kRunPath;
    std::wstring profile = ProfileRoot();
    std::wstring profileLower = Lower(profile);
    key.path = fullPath;
    if (lower == run) {
        key.kind = KeyKind::Run;
    } else if (lower == profileLower) {
        key.kind = KeyKind::Profile;
    } else if (IsPrefixOf(profileLower, lower)) {
        key.kind = KeyKind::Profile;
        // The position comes from the lowered match but is used on the original text. That works
        // because Lower changes characters one for one and keeps the length.
        // "Software\Quillfen\Vorbel\View" gives the section "View".
        key.section = fullPath.substr(profile.size() + 1);
    } else if (IsPrefixOf(lower, run) || IsPrefixOf(lower, profileLower)) {
        key.kind = KeyKind::Container;
    } else {
        return false;
    }
    return true;
}

// The new key's path is the parent's path joined with the subkey, and on success the caller owns
// the handle. The result is set to null before the other checks, so a failure leaves no stale
// handle behind.
LSTATUS Open(HKEY parent, LPCWSTR subKey, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::wstring base;
    if (parent == HKEY_CURRENT_USER) {
        base.clear();
    } else if (parent == HKEY_CLASSES_ROOT || parent == HKEY_LOCAL_MACHINE || !parent) {
        return ERROR_FILE_NOT_FOUND;
    } else {
        // Any other parent is taken to be a handle made here and not yet closed.
        base = reinterpret_cast<RegistryKey*>(parent)->path;
    }
    std::wstring below = Normalise(subKey ? subKey : L"");
    std::wstring full = base.empty() ? below : (below.empty() ? base : base + L"\\" + below);
    auto* key = new RegistryKey;
    if (!Resolve(full, *key)) {
        delete key;
        return ERROR_FILE_NOT_FOUND;
    }
    *result = reinterpret_cast<HKEY>(key);
    return ERROR_SUCCESS;
}

// Null and the predefined keys have no object behind them and give null. Other values are cast
// without a check, so a handle must not be used after RegCloseKey.
RegistryKey* FromHandle(HKEY key) {
    if (!key || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE)
        return nullptr;
    return reinterpret_cast<RegistryKey*>(key);
}

// ---- Autostart entries ----

bool IsSafeEntryName(const std::wstring& name) {
    // The name becomes a file name in the autostart folder and a line in the entry. With no slash
    // and no leading dot it cannot name another folder, and with no line break it stays on its
    // line.
    if (name.empty() || name.size() > 64 || name[0] == L'.')
        return false;
    for (wchar_t c : name) {
        bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
                  c == L'_' || c == L'.';
        if (!ok)
            return false;
    }
    return true;
}

// Registry value names ignore case, so the file name is lowered: "Vorbel" and "VORBEL" both mean
// autostart/vorbel.desktop.
QString AutostartFile(const std::wstring& name) {
    return QString::fromStdWString(platform::GetConfigHome()) + QStringLiteral("autostart/") +
           QString::fromStdWString(Lower(name)) + QStringLiteral(".desktop");
}

bool ReadAutostart(const std::wstring& name, QString& command) {
    QFile file(AutostartFile(name));
    // The size is tested before anything is read into memory. A missing file fails at open.
    if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        return false;
    QString exec, own;
    // An entry the desktop keeps but has switched off (its start-up settings) does not start the program.
    bool hidden = false, switchedOff = false, inEntry = false;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as desktop actions, can have an Exec of their own, which must not
            // replace the entry's.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (key == QStringLiteral("Exec"))
            exec = platform::detail::DesktopUnescapeValue(value);
        else if (key == QStringLiteral("X-Vorbel-Command"))
            own = platform::detail::DesktopUnescapeValue(value);
        else if (key == QStringLiteral("Hidden"))
            hidden = value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        else if (key == QStringLiteral("X-GNOME-Autostart-enabled"))
            switchedOff = value.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0;
    }
    if (hidden || switchedOff)
        return false;
    // X-Vorbel-Command holds the command as it was set, while Exec holds it requoted for the
    // desktop. Exec serves only for an entry that lacks the other.
    command = own.isEmpty() ? exec : own;
    return !command.isEmpty();
}

LSTATUS WriteAutostart(const std::wstring& name, const QString& command) {
    // The entry is put together line by line, so a line break in the command would start a key of
    // its own.
    for (QChar c : command)
        if (c.unicode() < 0x20)
            return ERROR_INVALID_PARAMETER;  // no line breaks or controls in an entry
    QStringList args = platform::detail::SplitCommandLine(command);
    if (args.isEmpty())
        return ERROR_INVALID_PARAMETER;
    // Two layers are needed: each argument is quoted for the Exec syntax, then the joined line is
    // escaped as a desktop entry value. ReadAutostart undoes only the second.
    QStringList exec;
    for (const QString& arg : args)
        exec << platform::detail::DesktopExecArgument(arg);
    // The last two keys turn the entry on, so setting the value again also revives one the desktop
    // had switched off.
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + QString::fromStdWString(name) +
                   QStringLiteral("\nExec=") + platform::detail::DesktopEscapeValue(exec.join(u' ')) +
                   QStringLiteral("\nX-Vorbel-Command=") + platform::detail::DesktopEscapeValue(command) +
                   QStringLiteral("\nX-GNOME-Autostart-enabled=true\nHidden=false\n");
    // The result is not looked at, because without the folder the open below fails and reports it.
    QDir().mkpath(QString::fromStdWString(platform::GetConfigHome()) + QStringLiteral("autostart"));
    QSaveFile file(AutostartFile(name));
    if (!file.open(QIODevice::WriteOnly))
        return ERROR_ACCESS_DENIED;
    // A short write needs no test here: QSaveFile remembers it and commit fails, leaving an
    // earlier file in place.
    file.write(text.toUtf8());
    return file.commit() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// ---- Value data ----

LSTATUS CopyText(const std::wstring& text, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (type)
        *type = REG_SZ;
    // Counted in bytes with the closing zero: where wchar_t has 4 bytes, "ab" needs 12.
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // A caller can ask for the size with null data, allocate, and call again.
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size >= needed) {
        std::memcpy(data, text.c_str(), needed);
        *size = needed;
        return ERROR_SUCCESS;
    }
    // Too small: hand over what fits, still ending in a zero, so a caller that only looks at the start sees it.
    std::size_t room = *size / sizeof(wchar_t);
    // With 10 bytes and a 4-byte wchar_t there is room for 2: one character and the zero. The
    // caller still gets the full size needed along with ERROR_MORE_DATA.
    if (room > 0) {
        std::wmemcpy(reinterpret_cast<wchar_t*>(data), text.c_str(), room - 1);
        reinterpret_cast<wchar_t*>(data)[room - 1] = 0;
    }
    *size = needed;
    return ERROR_MORE_DATA;
}

// The closing zero is optional: the text ends at the first zero or at the last whole character,
// and bytes beyond that are dropped.
std::wstring TextOf(const BYTE* data, DWORD size) {
    std::size_t count = size / sizeof(wchar_t);
    const auto* chars = reinterpret_cast<const wchar_t*>(data);
    std::size_t n = 0;
    while (n < count && chars[n] != 0)
        ++n;
    return std::wstring(chars, n);
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    return Open(key, subKey, result);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, void*, PHKEY result,
                        LPDWORD disposition) {
    // Only the keys that exist here can be "created"; they always exist.
    LSTATUS status = Open(key, subKey, result);
    if (status == ERROR_SUCCESS && disposition)
        *disposition = REG_OPENED_EXISTING_KEY;
    return status;
}

// Values come back as REG_SZ whatever type they were set with: a REG_DWORD of 5 reads as "5" and
// the binary bytes 0x0A 0xFF as "0aff".
LSTATUS RegQueryValueExW(HKEY handle, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    RegistryKey* key = FromHandle(handle);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::wstring valueName = name ? name : L"";
    if (key->kind == KeyKind::Run) {
        QString command;
        if (!IsSafeEntryName(valueName) || !ReadAutostart(valueName, command))
            return ERROR_FILE_NOT_FOUND;
        return CopyText(command.toStdWString(), type, data, size);
    }
    if (key->kind == KeyKind::Profile && platform::HasProfileEntry(key->section.c_str(), valueName.c_str())) {
        // The empty default applies only if another process removes the entry after the check.
        return CopyText(platform::GetProfileString(key->section.c_str(), valueName.c_str(), L""), type, data, size);
    }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegSetValueExW(HKEY handle, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    RegistryKey* key = FromHandle(handle);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    std::wstring valueName = name ? name : L"";
    if (key->kind == KeyKind::Run) {
        if (!IsSafeEntryName(valueName) || (type != REG_SZ && type != REG_EXPAND_SZ))
            return ERROR_INVALID_PARAMETER;
        return WriteAutostart(valueName, QString::fromStdWString(TextOf(data, size)));
    }
    if (key->kind != KeyKind::Profile)
        return ERROR_ACCESS_DENIED;
    bool ok = false;
    const wchar_t* section = key->section.c_str();
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        ok = platform::WriteProfileString(section, valueName.c_str(), TextOf(data, size).c_str());
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD value;
        std::memcpy(&value, data, sizeof value);
        ok = platform::WriteProfileInt(section, valueName.c_str(), static_cast<int>(value));
    } else if (type == REG_BINARY) {
        ok = platform::WriteProfileBinary(section, valueName.c_str(), data, size);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return ok ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LSTATUS RegDeleteValueW(HKEY handle, LPCWSTR name) {
    RegistryKey* key = FromHandle(handle);
    if (!key)
        return ERROR_INVALID_HANDLE;
    std::wstring valueName = name ? name : L"";
    if (key->kind == KeyKind::Run) {
        if (!IsSafeEntryName(valueName))
            return ERROR_FILE_NOT_FOUND;
        // The file is looked for directly, not through ReadAutostart, so an entry that is switched
        // off can be deleted too.
        QFile file(AutostartFile(valueName));
        if (!file.exists())
            return ERROR_FILE_NOT_FOUND;
        return file.remove() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    // The check comes first because removing a missing entry from the profile is no error there,
    // while the registry must report it as not found.
    if (key->kind == KeyKind::Profile && platform::HasProfileEntry(key->section.c_str(), valueName.c_str())) {
        return platform::WriteProfileString(key->section.c_str(), valueName.c_str(), nullptr) ? ERROR_SUCCESS
                                                                                              : ERROR_WRITE_FAULT;
    }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegCloseKey(HKEY handle) {
    RegistryKey* key = FromHandle(handle);
    // Closing HKEY_CURRENT_USER succeeds and frees nothing. A handle from Open must be closed
    // exactly once, as this deletes its object.
    if (!key)
        return handle == HKEY_CURRENT_USER ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
