/*
 * Looks up MIME type names in Qt's MIME database, from a file's bytes or from its name alone, and
 * expands a type name into the chain of types it derives from.
 */
#include "platform/shell/FileContentType.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

std::wstring MimeTypeByContent(const std::wstring& path) {
    QMimeDatabase db;
    return db.mimeTypeForFile(QString::fromStdWString(path), QMimeDatabase::MatchContent).name().toStdWString();
}

std::wstring MimeTypeByName(const std::wstring& path) {
    QMimeDatabase db;
    return db.mimeTypeForFile(QString::fromStdWString(path), QMimeDatabase::MatchExtension).name().toStdWString();
}

std::vector<std::wstring> MimeTypeWithAncestors(const std::wstring& mimeType) {
    QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(QString::fromStdWString(mimeType));
    // Handing the name back keeps the list from being empty, so a caller can still compare the
    // name itself.
    if (!type.isValid())
        return {mimeType};
    std::vector<std::wstring> names{type.name().toStdWString()};
    for (const QString& ancestor : type.allAncestors())
        names.push_back(ancestor.toStdWString());
    return names;
}
