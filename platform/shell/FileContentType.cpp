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
