#include "platform/gdi/ScriptFaces.h"

#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::detail {

namespace {

// The layout tags of the scripts the toolkit takes a face for only when it has a substitution table for them.
constexpr std::array<std::string_view, 23> kSubstitutedScripts = {
    "syrc", "thaa", "deva", "dev2", "beng", "bng2", "guru", "gur2", "gujr", "gjr2", "orya", "ory2",
    "taml", "tml2", "telu", "tel2", "knda", "knd2", "mlym", "mlm2", "sinh", "khmr", "nko "};

// Larger font files are left alone: the faces concerned are small, and the copy is kept for the whole run.
constexpr qint64 kLargestFace = 8 << 20;

void Put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// A substitution table with a script list of the given scripts, each with a default language system of no features,
// and no features or lookups.
QByteArray EmptySubstitutions(const QList<QByteArray>& scripts) {
    const auto count = quint16(scripts.size());
    const quint16 scriptList = 10;
    const quint16 scriptListSize = 2 + 6 * count + 10 * count;
    QByteArray table;
    Put16(table, 1);
    Put16(table, 0);
    Put16(table, scriptList);
    Put16(table, scriptList + scriptListSize);      // feature list
    Put16(table, scriptList + scriptListSize + 2);  // lookup list
    Put16(table, count);
    for (quint16 k = 0; k < count; ++k) {
        table.append(scripts[k].leftJustified(4, ' ', true));
        Put16(table, quint16(2 + 6 * count + 10 * k));
    }
    for (quint16 k = 0; k < count; ++k) {
        Put16(table, 4);       // the default language system follows
        Put16(table, 0);       // no other language systems
        Put16(table, 0);       // no lookup order
        Put16(table, 0xFFFF);  // no required feature
        Put16(table, 0);       // no features
    }
    Put16(table, 0);  // features
    Put16(table, 0);  // lookups
    return table;
}

// The font file with the table added; empty when it is not a single face in the usual layout, or already has one.
QByteArray WithTable(const QByteArray& font, const char* tag, const QByteArray& added) {
    if (font.size() < 12)
        return {};
    const auto* data = reinterpret_cast<const uchar*>(font.constData());
    const quint32 version = qFromBigEndian<quint32>(data);
    if (version != 0x00010000 && version != 0x4F54544F)  // TrueType or CFF outlines, not a collection
        return {};
    const quint16 tables = qFromBigEndian<quint16>(data + 4);
    if (tables == 0 || tables >= 0xFFF || font.size() < 12 + 16 * qsizetype(tables))
        return {};
    struct Table {
        QByteArray tag;
        quint32 checksum;
        QByteArray bytes;
    };
    QList<Table> all;
    for (quint16 k = 0; k < tables; ++k) {
        const uchar* record = data + 12 + 16 * k;
        const quint32 offset = qFromBigEndian<quint32>(record + 8);
        const quint32 length = qFromBigEndian<quint32>(record + 12);
        if (offset > quint32(font.size()) || length > quint32(font.size()) - offset)
            return {};
        Table table{QByteArray(reinterpret_cast<const char*>(record), 4), qFromBigEndian<quint32>(record + 4),
                    font.mid(offset, length)};
        if (table.tag == tag)
            return {};
        all.append(std::move(table));
    }
    all.append(Table{QByteArray(tag, 4), 0, added});
    std::sort(all.begin(), all.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const auto count = quint16(all.size());
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    Put32(out, version);
    Put16(out, count);
    Put16(out, quint16(power * 16));
    Put16(out, log);
    Put16(out, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * quint32(count);
    for (const Table& table : all) {
        out.append(table.tag);
        Put32(out, table.checksum);
        Put32(out, offset);
        Put32(out, quint32(table.bytes.size()));
        offset += (quint32(table.bytes.size()) + 3) & ~3u;
    }
    for (const Table& table : all) {
        out.append(table.bytes);
        out.append(QByteArray((4 - table.bytes.size() % 4) % 4, '\0'));
    }
    return out;
}

// Whether the file's table directory lists the table; read from the directory alone.
bool HasTable(QFile& file, const char* tag) {
    const QByteArray head = file.read(12);
    if (head.size() < 12)
        return true;
    const quint16 tables = qFromBigEndian<quint16>(head.constData() + 4);
    const QByteArray records = file.read(16 * qint64(tables));
    for (qsizetype k = 0; k + 16 <= records.size(); k += 16) {
        if (std::memcmp(records.constData() + k, tag, 4) == 0)
            return true;
    }
    return records.size() < 16 * qsizetype(tables);
}

}  // namespace

void RegisterRefusedScriptFaces() {
    static std::once_flag once;
    if (!qGuiApp)
        return;
    std::call_once(once, [] {
        // The toolkit reads the installed faces only when it is first asked for one; a face registered before that
        // would be replaced by the installed one it copies, rather than the other way round.
        QFontDatabase::families();
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_CAPABILITY, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, pattern, wanted);
        FcObjectSetDestroy(wanted);
        FcPatternDestroy(pattern);
        if (!fonts)
            return;
        for (int f = 0; f < fonts->nfont; ++f) {
            FcChar8* file = nullptr;
            FcChar8* capability = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts->fonts[f], FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetString(fonts->fonts[f], FC_CAPABILITY, 0, &capability) != FcResultMatch ||
                (FcPatternGetInteger(fonts->fonts[f], FC_INDEX, 0, &index) == FcResultMatch && index != 0))
                continue;
            // The capability lists "otlayout:TAG" for each script the face's layout tables name.
            QList<QByteArray> scripts;
            for (const QByteArray& word : QByteArray(reinterpret_cast<const char*>(capability)).split(' ')) {
                const QByteArray tag = word.startsWith("otlayout:") ? word.mid(9) : QByteArray();
                const std::string padded = tag.leftJustified(4, ' ', true).toStdString();
                if (!tag.isEmpty() && std::find(kSubstitutedScripts.begin(), kSubstitutedScripts.end(), padded) !=
                                          kSubstitutedScripts.end())
                    scripts.append(tag);
            }
            if (scripts.isEmpty())
                continue;
            QFile font(QString::fromUtf8(reinterpret_cast<const char*>(file)));
            if (!font.open(QIODevice::ReadOnly) || font.size() > kLargestFace || HasTable(font, "GSUB"))
                continue;
            font.seek(0);
            const QByteArray whole = WithTable(font.readAll(), "GSUB", EmptySubstitutions(scripts));
            if (!whole.isEmpty())
                QFontDatabase::addApplicationFontFromData(whole);
        }
        FcFontSetDestroy(fonts);
    });
}

}  // namespace platform::detail
