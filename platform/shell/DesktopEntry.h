// Inside the platform layer only: the quoting and escaping rules of desktop entry files, shared by the autostart
// entry and the program's own entry with its jump-list actions.
#pragma once

#include <QString>
#include <QStringList>

namespace platform::detail {

// One argument of an Exec key: an argument with a reserved character goes in double quotes, inside which '"', '`',
// '$' and '\' are escaped; '%' starts a field code, so a literal one is doubled.
QString DesktopExecArgument(QString arg);
// A string value: the backslash, line breaks, tabs and a leading blank escaped, other control characters
// dropped (apply after DesktopExecArgument for Exec values).
QString DesktopEscapeValue(QString value);
// Undoes the value escapes (\s, \n, \t, \r, \\).
QString DesktopUnescapeValue(const QString& value);
// A value may not span lines: true when it holds no control character.
bool IsDesktopValueText(const QString& value);
// Splits a command line the way the program reads its own: blanks separate, double quotes group.
QStringList SplitCommandLine(const QString& text);

}  // namespace platform::detail
