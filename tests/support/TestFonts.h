// The Arabic fonts, the spelling dictionaries and the locale sources the text tests compare the program's drawing on.
// scripts/test-data unpacks their packages into the source tree's .test-data/ instead of installing them, so that the
// fonts the desktop and the other tests fall back on stay as they are: a test loads the fonts it needs into its own
// process from their files.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace testing_support {

// Where scripts/test-data unpacked the test packages (the usr/share/ of their files).
QString TestDataShare();

// Loads the font files of a folder under TestDataShare() (or an absolute folder) into this process's font database;
// returns the families they hold, each once, in the order of their files' names. Empty when the folder is missing.
QStringList LoadTestFonts(const QString& folder);

// Words of a spelling dictionary of TestDataShare()/hunspell (a file name such as "ar.dic"): every step-th entry
// without its affix flags, up to most words; entries that hold anything but letters, marks and joiners (ZWJ, ZWNJ)
// are left out.
std::vector<std::wstring> DictionaryWords(const QString& file, std::size_t step, std::size_t most);

// The names a locale source of TestDataShare()/i18n/locales (a file name such as "my_MM") gives its months and days,
// full and abbreviated, its language and its country, each once, in the order written.
std::vector<std::wstring> LocaleNames(const QString& locale);

}  // namespace testing_support
