/*
 * Converts arguments and text to the form a desktop entry file stores, and back. An Exec argument
 * passes through two layers, DesktopExecArgument and then DesktopEscapeValue, so a reader has to
 * undo the value escapes first. The functions keep no state between calls.
 */
#include "platform/shell/DesktopEntry.h"

namespace platform::detail {

// A percent sign alone does not call for quotes. A backslash is doubled here and again by
// DesktopEscapeValue, so a\b ends up with four of them in the file.
QString DesktopExecArgument(QString arg) {
    arg.replace(u'%', QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is written as "", or it would vanish from the command line.
    bool needsQuotes = arg.isEmpty();
    for (QChar c : arg)
        if (reserved.contains(c))
            needsQuotes = true;
    if (!needsQuotes)
        return arg;
    QString out = QStringLiteral("\"");
    for (QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

QString DesktopEscapeValue(QString value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            default:
                // Other control characters have no escape and could end the line.
                if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
                    out += c;
                break;
        }
    }
    // Readers drop blanks at the start of a value.
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

// One pass takes each backslash together with the character after it, so an escaped backslash
// followed by n stays a backslash and an n, not a line break. A lone backslash at the end is kept.
QString DesktopUnescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            QChar next = value[++i];
            if (next == u's')
                out += u' ';
            else if (next == u'n')
                out += u'\n';
            else if (next == u't')
                out += u'\t';
            else if (next == u'r')
                out += u'\r';
            else
                out += next;
        } else {
            out += value[i];
        }
    }
    return out;
}

bool IsDesktopValueText(const QString& value) {
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QStringList SplitCommandLine(const QString& text) {
    QStringList args;
    QString current;
    // The any flag records that an argument has begun even if it holds no text: a "" b gives three
    // arguments, the middle one empty. An unclosed quote runs to the end of the text.
    bool quoted = false, any = false;
    for (QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (any)
                args << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args << current;
    return args;
}

}  // namespace platform::detail
