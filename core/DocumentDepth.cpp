#include "core/DocumentDepth.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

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
    // Every "<" that does not begin an end tag, a comment, a CDATA section, a declaration or a processing
    // instruction, and whose tag does not end in "/>", is taken to open an element; "</" closes one. Comments, CDATA
    // sections, declarations and processing instructions are stepped over whole, the way the reader steps over
    // them: a "</" inside them closes nothing, so it must not lower the count.
    const auto skipPast = [&text](std::size_t from, const char* end) {
        const std::size_t found = text.find(end, from);
        return found == std::string::npos ? text.size() : found + std::strlen(end) - 1;
    };
    int depth = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '<')
            continue;
        const char next = text[i + 1];
        if (next == '/') {
            if (depth > 0)
                --depth;
            // An end tag runs to its ">" whatever its name holds (the reader refuses one that does not).
            i = skipPast(i + 2, ">");
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast(i + 4, "-->");
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast(i + 9, "]]>");
            continue;
        }
        if (next == '?') {
            i = skipPast(i + 2, "?>");
            continue;
        }
        if (next == '!') {
            // A document type declaration ends at the first ">" outside its brackets, any other declaration at the
            // first ">": the reader skips them so, and whatever they hold opens or closes nothing.
            const bool doctype = text.compare(i, 9, "<!DOCTYPE") == 0 && i + 9 < text.size() &&
                                 std::strchr(" \t\r\n", text[i + 9]) && text[i + 9] != '\0';
            int brackets = 0;
            std::size_t j = i + 2;
            for (; j < text.size(); ++j) {
                if (doctype && text[j] == '[')
                    ++brackets;
                else if (doctype && text[j] == ']' && brackets > 0)
                    --brackets;
                else if (text[j] == '>' && brackets == 0)
                    break;
            }
            i = j;
            continue;
        }
        // Finds the end of the tag, stepping over quoted attribute values. The element's name runs up to a blank,
        // "/", ">" or "?" and may hold quotes and "=" as ordinary characters; after it, a quote opens a value only
        // after "=".
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != '\0' && !std::strchr(" \t\r\n/>?", text[j]))
            ++j;
        char quote = 0;
        char previous = 0;  // the last character before this one that is no blank
        for (; j < text.size(); ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if ((c == '"' || c == '\'') && previous == '=') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            if (!std::strchr(" \t\r\n", c) || c == '\0')
                previous = c;
        }
        const bool selfClosing = j < text.size() && text[j - 1] == '/';
        i = j;  // the tag's own text holds no further element
        // An empty element is one level deeper too, though nothing nests in it.
        if (depth + 1 > limit)
            return false;
        if (!selfClosing)
            ++depth;
    }
    return true;
}

void ReadXmlFileWithin(const std::string& path, boost::property_tree::ptree& tree, int limit) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file)
        throw std::runtime_error("cannot read " + path);
    const std::string text = bytes.str();
    if (!XmlDepthWithin(text, limit))
        throw std::runtime_error(path + " nests too deeply");
    std::istringstream in(text);
    boost::property_tree::ptree loaded;
    boost::property_tree::read_xml(in, loaded);
    tree.swap(loaded);
}
