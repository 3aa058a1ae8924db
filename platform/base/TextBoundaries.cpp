#include "platform/base/TextBoundaries.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace platform {

namespace {

bool IsRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

}  // namespace

std::vector<std::size_t> GraphemeEndsUtf16(std::u16string_view text) {
    std::vector<std::size_t> ends;
    if (text.empty())
        return ends;
    const QString utf16 =
        QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, utf16);
    std::vector<bool> boundary(text.size() + 1, false);
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        boundary[static_cast<std::size_t>(at)] = true;
    boundary[text.size()] = true;
    // The toolkit's finder loses count of regional indicators after a pictograph ("man" then a flag cuts the flag
    // in two): regional indicators pair up from the first of each unbroken row of them, whatever came before.
    const auto isIndicatorAt = [&](std::size_t k) {
        return k + 1 < text.size() && QChar::isHighSurrogate(text[k]) && QChar::isLowSurrogate(text[k + 1]) &&
               IsRegionalIndicator(QChar::surrogateToUcs4(text[k], text[k + 1]));
    };
    for (std::size_t i = 0; i < text.size();) {
        if (!isIndicatorAt(i)) {
            ++i;
            continue;
        }
        int count = 0;
        for (; isIndicatorAt(i); i += 2, ++count) {
            if (count > 0)
                boundary[i] = count % 2 == 0;
        }
    }
    for (std::size_t k = 1; k < boundary.size(); ++k) {
        if (boundary[k])
            ends.push_back(k);
    }
    return ends;
}

std::size_t GraphemeStartUtf16(std::u16string_view text, std::size_t position) {
    if (position >= text.size())
        return text.size();
    // Whether a cluster ends before a unit depends on what precedes it and on the character there alone.
    std::size_t start = 0;
    for (const std::size_t end : GraphemeEndsUtf16(text.substr(0, std::min(text.size(), position + 2)))) {
        if (end > position)
            break;
        start = end;
    }
    return start;
}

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
    std::size_t start = 0;
    const std::u16string_view units(reinterpret_cast<const char16_t*>(utf16.utf16()),
                                    static_cast<std::size_t>(utf16.size()));
    for (std::size_t at : GraphemeEndsUtf16(units)) {
        const std::size_t end = wideAt[at];
        if (end <= start)
            continue;
        lengths[start] = end - start;
        for (std::size_t k = start + 1; k < end; ++k)
            lengths[k] = 0;
        start = end;
    }
    return lengths;
}

std::size_t GraphemePrefixLength(std::wstring_view text, std::size_t maxLength) {
    if (text.size() <= maxLength)
        return text.size();
    // Whether a cluster ends before a character depends on what precedes it and on that character alone, so the
    // clusters of the first maxLength + 1 characters end where those of the whole text do, up to maxLength.
    const std::vector<std::size_t> lengths = GraphemeClusterLengths(text.substr(0, maxLength + 1));
    std::size_t end = 0;
    while (end < maxLength && end + lengths[end] <= maxLength)
        end += lengths[end];
    // A first cluster longer than the limit is cut inside, between two of its characters, so that a text is never
    // kept as nothing.
    return end == 0 ? maxLength : end;
}

}  // namespace platform
