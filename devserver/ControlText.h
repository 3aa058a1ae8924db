// The words and escapes of the control port's text lines, shared by every part of the service that takes commands.
#pragma once

#include <cstddef>
#include <string>

namespace devserver {

// Splits off the first word; the rest (after one space) stays in text.
inline std::string Word(std::string& text) {
    std::size_t space = text.find(' ');
    std::string word = text.substr(0, space);
    text = space == std::string::npos ? std::string() : text.substr(space + 1);
    return word;
}

// Lines in commands and answers may hold LF, CR or backslash; on the control port they travel as \n, \r and \\.
inline std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The reverse of Escape.
inline std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace devserver
