/*
 * Maps a requested font face to the family that replaces it, by one lookup in a fixed table.
 */
#include "platform/FaceSubstitution.h"

#include <QHash>

namespace platform::detail {

QString SubstituteFace(const QString& face) {
    // Keys must be lower case, since the lookup lowers the face first; a key with capitals would
    // never match.
    static const QHash<QString, QString> table = {
        {QStringLiteral("gulim"), QStringLiteral("NanumGothic")},
        {QStringLiteral("굴림"), QStringLiteral("NanumGothic")},
        {QStringLiteral("gulimche"), QStringLiteral("NanumGothicCoding")},
        {QStringLiteral("굴림체"), QStringLiteral("NanumGothicCoding")},
        {QStringLiteral("dotum"), QStringLiteral("NanumGothic")},
        {QStringLiteral("돋움"), QStringLiteral("NanumGothic")},
        {QStringLiteral("dotumche"), QStringLiteral("NanumGothicCoding")},
        {QStringLiteral("돋움체"), QStringLiteral("NanumGothicCoding")},
        {QStringLiteral("malgun gothic"), QStringLiteral("NanumGothic")},
        {QStringLiteral("맑은 고딕"), QStringLiteral("NanumGothic")},
        {QStringLiteral("tahoma"), QStringLiteral("NanumGothic")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    const QString trimmed = face.trimmed();
    // " Tahoma " is looked up as "tahoma" and gives NanumGothic; " Verdana " has no entry and
    // comes back as "Verdana", trimmed but with its case kept.
    return table.value(trimmed.toLower(), trimmed);
}

}  // namespace platform::detail
