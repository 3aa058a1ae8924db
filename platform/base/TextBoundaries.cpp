#include "platform/base/TextBoundaries.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace platform {

std::vector<std::size_t> GraphemeClusterLengths(std::wstring_view text) {
    std::vector<std::size_t> lengths(text.size(), 1);
    if (text.size() < 2)
        return lengths;
    // The finder works in UTF-16; each wide character's first UTF-16 unit maps back to its position.
    QString utf16;
    utf16.reserve(static_cast<qsizetype>(text.size() * 2));
    std::vector<std::size_t> wideAt;
    wideAt.reserve(text.size() * 2 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = static_cast<char32_t>(text[i]);
        const bool valid = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (valid && c > 0xFFFF) {
            utf16.append(QChar(QChar::highSurrogate(c)));
            utf16.append(QChar(QChar::lowSurrogate(c)));
            wideAt.push_back(i);
            wideAt.push_back(i);
        } else {
            // A unit that is no character on its own stands for itself, as one cluster.
            utf16.append(QChar(valid ? static_cast<char16_t>(c) : u'\uFFFD'));
            wideAt.push_back(i);
        }
    }
    wideAt.push_back(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, utf16);
    std::size_t start = 0;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        const std::size_t end = wideAt[static_cast<std::size_t>(at)];
        if (end <= start)
            continue;
        lengths[start] = end - start;
        for (std::size_t k = start + 1; k < end; ++k)
            lengths[k] = 0;
        start = end;
    }
    return lengths;
}

}  // namespace platform
