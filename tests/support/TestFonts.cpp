/*
 * Gives text tests their fonts and sample words from the unpacked test data. Fonts go into the
 * process's font database, while words and locale names are parsed line by line out of dictionary
 * and locale sources. A file that cannot be opened gives an empty list, not an error, so a caller
 * has to check for that itself.
 */
#include "tests/support/TestFonts.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <algorithm>

namespace testing_support {

QString TestDataShare() {
    return QStringLiteral(VORBEL_SOURCE_DIR "/.test-data/unpacked/usr/share");
}

QStringList LoadTestFonts(const QString& folder) {
    const QDir dir(QDir::isAbsolutePath(folder) ? folder : TestDataShare() + QLatin1Char('/') + folder);
    QStringList families;
    for (const QString& name :
         dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            // Several files can hold one family, such as its regular and bold faces.
            if (!families.contains(family))
                families.push_back(family);
        }
    }
    return families;
}

// The step must not be 0, since it divides the entry counter.
std::vector<std::wstring> DictionaryWords(const QString& file, std::size_t step, std::size_t most) {
    QFile dic(TestDataShare() + QStringLiteral("/hunspell/") + file);
    std::vector<std::wstring> words;
    if (!dic.open(QIODevice::ReadOnly))
        return words;
    dic.readLine();  // the count of entries
    std::size_t entry = 0;
    while (!dic.atEnd() && words.size() < most) {
        const QString line = QString::fromUtf8(dic.readLine()).trimmed();
        const QString word = line.section(QLatin1Char('/'), 0, 0);
        // A joiner stays in a word: Sinhala writes some conjuncts with one, Malayalam some final consonants.
        const bool letters = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
            return c.isLetter() || c.isMark() || c == QChar(0x200C) || c == QChar(0x200D);
        });
        // The counter moves only for entries that pass the letter test. With a step of 3, the
        // accepted entries 0, 3 and 6 are taken, however many others lie between them.
        if (!letters || entry++ % step != 0)
            continue;
        words.push_back(word.toStdWString());
    }
    return words;
}

std::vector<std::wstring> LocaleNames(const QString& locale) {
    QFile source(TestDataShare() + QStringLiteral("/i18n/locales/") + locale);
    std::vector<std::wstring> names;
    if (!source.open(QIODevice::ReadOnly))
        return names;
    static const QStringList kKeys{QStringLiteral("mon"),       QStringLiteral("abmon"),
                                   QStringLiteral("day"),       QStringLiteral("abday"),
                                   QStringLiteral("lang_name"), QStringLiteral("country_name")};
    QString statement;
    while (!source.atEnd()) {
        const QString line = QString::fromUtf8(source.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('%')))
            continue;
        // A statement goes on over the lines that end in the escape character; a copy of another locale is not read.
        statement += line.endsWith(QLatin1Char('/')) ? line.chopped(1) : line;
        if (line.endsWith(QLatin1Char('/')))
            continue;
        // The key runs to the first white space and must match whole, so "abmon" is not taken for
        // "mon". With no white space keyEnd is the statement's length, and the loop below finds
        // nothing.
        const qsizetype keyEnd =
            std::find_if(statement.begin(), statement.end(), [](QChar c) { return c.isSpace(); }) - statement.begin();
        if (kKeys.contains(statement.left(keyEnd))) {
            // Strings in quotes, a character written as <Uxxxx> or as itself.
            std::wstring name;
            bool quoted = false;
            for (qsizetype at = keyEnd; at < statement.size(); ++at) {
                const QChar c = statement[at];
                if (c == QLatin1Char('"')) {
                    // A closing quote stores the name unless it is empty or already listed; an
                    // opening one just starts afresh. Separators between the strings fall outside
                    // the quotes and are ignored.
                    if (quoted && !name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(name);
                    name.clear();
                    quoted = !quoted;
                } else if (quoted && statement.mid(at, 2) == QLatin1String("<U")) {
                    const qsizetype close = statement.indexOf(QLatin1Char('>'), at);
                    if (close < 0)
                        break;
                    // For "<U0E21>" with at 0, close is 6, so the four digits from 2 are read as
                    // hexadecimal 0x0E21. Setting at to close lets the loop step past the bracket.
                    name += static_cast<wchar_t>(statement.mid(at + 2, close - at - 2).toUInt(nullptr, 16));
                    at = close;
                } else if (quoted) {
                    name += static_cast<wchar_t>(c.unicode());
                }
            }
        }
        // Reached only when a statement is complete, whether its key was wanted or not, so the
        // next line starts a new one.
        statement.clear();
    }
    return names;
}

}  // namespace testing_support
