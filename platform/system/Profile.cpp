/*
 * Keeps the application's settings in one INI file through QSettings. A read or write makes its
 * own Store on the path GetProfilePath gives at that moment, addresses the value as section/entry,
 * and a write ends with Commit, whose result is the caller's. The only state shared between calls
 * is the pair of names behind that path, guarded by a mutex. Set the names before the first read
 * or write, since a later change sends the following calls to a different file.
 */
#include "platform/system/Profile.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <mutex>

#include "platform/system/Folders.h"

namespace platform {
namespace {

// Not recursive, and GetProfilePath takes it, so no Store may be made while it is held.
std::mutex g_nameLock;
std::wstring g_company = L"Quillfen";  // guarded by g_nameLock
std::wstring g_application = L"Vorbel";

// Null counts as empty. An empty section gives "/entry", which QSettings reads as an entry outside
// any named section; the registry functions use this for values directly under the application's
// key.
QString Key(const wchar_t* section, const wchar_t* entry) {
    return QString::fromWCharArray(section ? section : L"") + QLatin1Char('/') +
           QString::fromWCharArray(entry ? entry : L"");
}

// A text that holds a comma comes back from the file as a list when it was written by hand without quotes.
QString AsText(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// A fresh store object per call: QSettings reads the file when it is made and writes it on sync(), under a lock
// file, so processes that share the profile see each other's values.
class Store {
public:
    Store() : m_settings(QString::fromStdWString(GetProfilePath()), QSettings::IniFormat) {}
    QSettings& operator*() { return m_settings; }
    QSettings* operator->() { return &m_settings; }
    // QSettings would also write when destroyed, but then a failure could not be reported. The
    // explicit sync comes first so that the status covers the write.
    bool Commit() {
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }

private:
    QSettings m_settings;
};

}  // namespace

// An empty argument leaves that name as it was, so one of the two can be changed alone.
void SetProfileName(const std::wstring& company, const std::wstring& application) {
    std::lock_guard<std::mutex> lock(g_nameLock);
    if (!company.empty())
        g_company = company;
    if (!application.empty())
        g_application = application;
}

std::wstring GetProfilePath() {
    std::lock_guard<std::mutex> lock(g_nameLock);
    // No separator is put after the configuration folder, so its path must end in a slash.
    // ProfileRoot in the registry code takes this path apart again and relies on its shape and on
    // the five characters of ".conf".
    return GetConfigHome() + g_company + L"/" + g_application + L".conf";
}

std::wstring GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) {
    Store store;
    QVariant value = store->value(Key(section, entry));
    if (!value.isValid())
        return defaultValue ? defaultValue : L"";
    return AsText(value).toStdWString();
}

bool WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) {
    // Only a null entry means the whole section, so a null section is refused before anything is
    // removed.
    if (!section)
        return false;
    Store store;
    if (!entry) {
        store->remove(QString::fromWCharArray(section));
    } else if (!value) {
        store->remove(Key(section, entry));
    } else {
        store->setValue(Key(section, entry), QString::fromWCharArray(value));
    }
    return store.Commit();
}

UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) {
    Store store;
    QVariant value = store->value(Key(section, entry));
    bool ok = false;
    // The whole text must be a number: " 12 " gives 12, but "12px" leaves ok false and gives the
    // default. A missing value takes the same way out.
    int number = value.isValid() ? AsText(value).trimmed().toInt(&ok) : 0;
    return static_cast<UINT>(ok ? number : defaultValue);
}

bool WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) {
    if (!section || !entry)
        return false;
    Store store;
    store->setValue(Key(section, entry), value);
    return store.Commit();
}

bool GetProfileBinary(const wchar_t* section, const wchar_t* entry, std::vector<BYTE>& data) {
    Store store;
    QVariant value = store->value(Key(section, entry));
    if (!value.isValid())
        return false;
    // Undoes the hex text of WriteProfileBinary: "0aff" gives the bytes 0x0A and 0xFF. The
    // caller's data stays untouched when the entry is missing.
    QByteArray bytes = QByteArray::fromHex(value.toString().toLatin1());
    data.assign(bytes.begin(), bytes.end());
    return true;
}

bool WriteProfileBinary(const wchar_t* section, const wchar_t* entry, const BYTE* data, UINT size) {
    // Null data is accepted with size 0 and stores an empty text, which reads back as an entry
    // with no bytes.
    if (!section || !entry || (!data && size))
        return false;
    Store store;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    store->setValue(Key(section, entry), QString::fromLatin1(bytes.toHex()));
    return store.Commit();
}

bool HasProfileEntry(const wchar_t* section, const wchar_t* entry) {
    Store store;
    return store->contains(Key(section, entry));
}

bool LoadWindowPlacement(RECT& normalPosition, int& flags, int& showCmd) {
    Store store;
    // AsText matters here: a rectangle typed by hand without quotes arrives as a list and is
    // joined again before the split.
    QStringList parts = AsText(store->value(QStringLiteral("WindowPlacement/MainWindowRect"))).split(u',');
    if (parts.size() != 4)
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    // The outputs are set only after all four numbers have parsed, so a false result leaves the
    // caller's values as they were. Missing flags become 0 and a missing show command 1, the
    // normal window.
    normalPosition = RECT{values[0], values[1], values[2], values[3]};
    flags = store->value(QStringLiteral("WindowPlacement/Flags"), 0).toInt();
    showCmd = store->value(QStringLiteral("WindowPlacement/ShowCmd"), 1).toInt();
    return true;
}

bool StoreWindowPlacement(const RECT& normalPosition, int flags, int showCmd) {
    Store store;
    // The order left, top, right, bottom must match the RECT built in LoadWindowPlacement.
    store->setValue(QStringLiteral("WindowPlacement/MainWindowRect"), QStringLiteral("%1,%2,%3,%4")
                                                                          .arg(normalPosition.left)
                                                                          .arg(normalPosition.top)
                                                                          .arg(normalPosition.right)
                                                                          .arg(normalPosition.bottom));
    store->setValue(QStringLiteral("WindowPlacement/Flags"), flags);
    store->setValue(QStringLiteral("WindowPlacement/ShowCmd"), showCmd);
    return store.Commit();
}

}  // namespace platform
