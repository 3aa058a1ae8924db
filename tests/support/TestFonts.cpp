#include "tests/support/TestFonts.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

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
            if (!families.contains(family))
                families.push_back(family);
        }
    }
    return families;
}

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
        const bool letters = !word.isEmpty() &&
                             std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter() || c.isMark(); });
        if (!letters || entry++ % step != 0)
            continue;
        words.push_back(word.toStdWString());
    }
    return words;
}

}  // namespace testing_support
