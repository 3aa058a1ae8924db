#include "core/DocumentDepth.h"

namespace {

template <typename Char>
bool JsonDepthOf(const std::basic_string<Char>& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace

bool JsonDepthWithin(const std::string& text, int limit) {
    return JsonDepthOf(text, limit);
}

bool JsonDepthWithin(const std::wstring& text, int limit) {
    return JsonDepthOf(text, limit);
}

bool XmlDepthWithin(const std::string& text, int limit) {
    // Every "<" that does not begin an end tag, a comment, a declaration or a processing instruction, and whose tag
    // does not end in "/>", is taken to open an element; "</" closes one. A "<" inside a comment or CDATA section
    // only makes the count higher, never lower, so a deep document can never pass.
    int depth = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '<')
            continue;
        const char next = text[i + 1];
        if (next == '/') {
            if (depth > 0)
                --depth;
            continue;
        }
        if (next == '!' || next == '?')
            continue;
        // Finds the end of the tag, stepping over quoted attribute values.
        char quote = 0;
        std::size_t j = i + 1;
        for (; j < text.size(); ++j) {
            if (quote) {
                if (text[j] == quote)
                    quote = 0;
            } else if (text[j] == '"' || text[j] == '\'') {
                quote = text[j];
            } else if (text[j] == '>') {
                break;
            }
        }
        const bool selfClosing = j < text.size() && text[j - 1] == '/';
        i = j;  // the tag's own text holds no further element
        if (!selfClosing && ++depth > limit)
            return false;
    }
    return true;
}
