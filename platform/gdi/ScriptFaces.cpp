#include "platform/gdi/ScriptFaces.h"

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform::detail {

namespace {

// The scripts whose letters need no substitutions, which the toolkit still takes a face for only when the face has a
// substitution table that names them: Thaana's vowel signs are placed by the positioning table alone. The other
// scripts the toolkit asks that table of (Syriac, the Indic scripts, Sinhala, Khmer, N'Ko) need their substitutions
// for their conjuncts and joins; a face without them is rightly refused, and offering it again would undo them.
struct UnsubstitutedScript {
    const char* tag;  // the layout tag
    UScriptCode script;
};
constexpr UnsubstitutedScript kUnsubstitutedScripts[] = {{"thaa", USCRIPT_THAANA}};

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

// What a face's substitution table means to the toolkit for a script, read from the file's table directory and the
// table's script list.
enum class Substitutions {
    kMissing,  // the face has none: the toolkit refuses it for the script
    kTaken,    // the table names the script (or the face shapes by its own tables): the toolkit takes the face
    kOther,    // the table names other scripts only, or the file cannot be read: the face is left alone
};

Substitutions SubstitutionsOf(QFile& file, int index, const char* script) {
    QByteArray head = file.read(12);
    // A collection lists where each of its faces' table directories starts.
    if (head.startsWith("ttcf")) {
        QByteArray start;
        if (index >= 0 && file.seek(12 + 4 * qint64(index)))
            start = file.read(4);
        head =
            start.size() == 4 && file.seek(qFromBigEndian<quint32>(start.constData())) ? file.read(12) : QByteArray();
    }
    if (head.size() < 12)
        return Substitutions::kOther;
    const quint16 tables = qFromBigEndian<quint16>(head.constData() + 4);
    const QByteArray records = file.read(16 * qint64(tables));
    if (records.size() < 16 * qsizetype(tables))
        return Substitutions::kOther;
    qint64 table = -1;
    for (qsizetype k = 0; k + 16 <= records.size(); k += 16) {
        const char* tag = records.constData() + k;
        if (std::memcmp(tag, "mort", 4) == 0 || std::memcmp(tag, "morx", 4) == 0)
            return Substitutions::kTaken;
        if (std::memcmp(tag, "GSUB", 4) == 0)
            table = qFromBigEndian<quint32>(tag + 8);
    }
    if (table < 0)
        return Substitutions::kMissing;
    // The table's header gives the offset of its script list: a count, then a tag and an offset for each script.
    QByteArray header;
    if (file.seek(table))
        header = file.read(6);
    QByteArray count;
    if (header.size() == 6 && file.seek(table + qFromBigEndian<quint16>(header.constData() + 4)))
        count = file.read(2);
    if (count.size() < 2)
        return Substitutions::kOther;
    const QByteArray scripts = file.read(6 * qint64(qFromBigEndian<quint16>(count.constData())));
    for (qsizetype k = 0; k + 6 <= scripts.size(); k += 6) {
        if (std::memcmp(scripts.constData() + k, script, 4) == 0)
            return Substitutions::kTaken;
    }
    return Substitutions::kOther;
}

// The script's first letter, by which the desktop's font configuration finds the faces that have its letters.
UChar32 FirstLetterOf(UScriptCode script) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    uset_applyIntPropertyValue(set, UCHAR_SCRIPT, script, &status);
    UChar32 letter = -1;
    for (int32_t range = 0; U_SUCCESS(status) && letter < 0 && range < uset_getRangeCount(set); ++range) {
        UChar32 first = 0, last = 0;
        uset_getItem(set, range, &first, &last, nullptr, 0, &status);
        for (UChar32 c = first; letter < 0 && c <= last; ++c) {
            if (U_GET_GC_MASK(c) & U_GC_L_MASK)
                letter = c;
        }
    }
    uset_close(set);
    return letter;
}

// The installed faces whose layout tables name the script and that have its first letter: their files and whether
// the toolkit takes them for it.
struct ScriptFace {
    QString file;
    Substitutions substitutions;
};
QList<ScriptFace> FacesOf(const UnsubstitutedScript& script) {
    QList<ScriptFace> faces;
    const UChar32 letter = FirstLetterOf(script.script);
    if (letter < 0)
        return faces;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* letters = FcCharSetCreate();
    FcCharSetAddChar(letters, FcChar32(letter));
    FcPatternAddCharSet(pattern, FC_CHARSET, letters);
    FcCharSetDestroy(letters);
    FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_CAPABILITY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, wanted);
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    if (!fonts)
        return faces;
    const QByteArray named = QByteArray("otlayout:") + script.tag;
    for (int f = 0; f < fonts->nfont; ++f) {
        FcChar8* file = nullptr;
        FcChar8* capability = nullptr;
        int index = 0;
        // The capability lists "otlayout:TAG" for each script the face's layout tables name.
        if (FcPatternGetString(fonts->fonts[f], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[f], FC_CAPABILITY, 0, &capability) != FcResultMatch ||
            !QByteArray(reinterpret_cast<const char*>(capability)).split(' ').contains(named))
            continue;
        FcPatternGetInteger(fonts->fonts[f], FC_INDEX, 0, &index);
        ScriptFace face{QString::fromUtf8(reinterpret_cast<const char*>(file)), Substitutions::kOther};
        QFile font(face.file);
        if (font.open(QIODevice::ReadOnly))
            face.substitutions = SubstitutionsOf(font, index & 0xFFFF, script.tag);
        // Only a face that is a whole file is copied: not a face of a collection, nor an instance of a variable face.
        if (face.substitutions == Substitutions::kMissing && index != 0)
            face.substitutions = Substitutions::kOther;
        faces.append(face);
    }
    FcFontSetDestroy(fonts);
    return faces;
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
        for (const UnsubstitutedScript& script : kUnsubstitutedScripts) {
            const QList<ScriptFace> faces = FacesOf(script);
            // A face the toolkit takes for the script is right for it: a face without substitutions is no match for
            // it and is not offered.
            if (std::any_of(faces.begin(), faces.end(),
                            [](const ScriptFace& face) { return face.substitutions == Substitutions::kTaken; }))
                continue;
            for (const ScriptFace& face : faces) {
                QFile font(face.file);
                if (face.substitutions != Substitutions::kMissing || !font.open(QIODevice::ReadOnly) ||
                    font.size() > kLargestFace)
                    continue;
                const QByteArray whole = WithTable(font.readAll(), "GSUB", EmptySubstitutions({script.tag}));
                if (!whole.isEmpty())
                    QFontDatabase::addApplicationFontFromData(whole);
            }
        }
    });
}

}  // namespace platform::detail
