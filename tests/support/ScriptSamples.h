// Short texts of every script Unicode names, read from the Scripts.txt of the unicode-data package, as any peer may
// send them: the script's first letters, a letter with each kind of mark the script has (non-spacing, spacing,
// enclosing), and letters with code points among them that no face on any machine draws (unassigned, private use).
// Scripts without letters (Common's signs, Inherited's marks) use what they have. The tests of the places that show
// text from outside lay them out, paint them, select them and walk a caret through them.
#pragma once

#include <unicode/uchar.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ScriptSample {
    std::string script;  // the name Scripts.txt gives it
    std::string kind;    // what the text holds: "letters", "letter + Mn"...
    std::wstring text;
};

// Every script's samples, and then all of them in one line, in the order of the scripts' first lines in the file.
struct ScriptSamples {
    std::string script;
    std::vector<ScriptSample> samples;
    std::wstring all;  // the samples joined by spaces
};

namespace script_data {

constexpr const char* kScriptsFile = "/usr/share/unicode/Scripts.txt";

// One code point as the program's wide text holds it: one unit, whatever its plane.
inline std::wstring Wide(char32_t c) {
    return std::wstring(1, wchar_t(c));
}

inline bool IsLetter(char32_t c) {
    return (U_GC_L_MASK & U_GET_GC_MASK(c)) != 0;
}

inline bool IsMark(char32_t c) {
    return (U_GC_M_MASK & U_GET_GC_MASK(c)) != 0;
}

// The first code point from `from` on of the general category.
inline char32_t FirstOf(int8_t category, char32_t from) {
    for (char32_t c = from; c <= 0x10FFFF; ++c) {
        if (u_charType(UChar32(c)) == category)
            return c;
    }
    return 0;
}

// The code points of each script, in the order of the script's first line in the file.
inline std::vector<std::pair<std::string, std::vector<char32_t>>> ReadScripts() {
    std::vector<std::pair<std::string, std::vector<char32_t>>> scripts;
    std::map<std::string, std::size_t> index;
    std::ifstream file(kScriptsFile);
    for (std::string line; std::getline(file, line);) {
        unsigned first = 0, last = 0;
        char name[64] = {};
        // "0041..005A    ; Latin # L&  [26] ..." or "00AA          ; Latin # Lo ..."
        if (std::sscanf(line.c_str(), "%x..%x ; %63[A-Za-z_]", &first, &last, name) != 3) {
            if (std::sscanf(line.c_str(), "%x ; %63[A-Za-z_]", &first, name) != 2)
                continue;
            last = first;
        }
        const auto [at, added] = index.emplace(name, scripts.size());
        if (added)
            scripts.emplace_back(name, std::vector<char32_t>());
        for (char32_t c = first; c <= last; ++c)
            scripts[at->second].second.push_back(c);
    }
    return scripts;
}

}  // namespace script_data

// The samples of every script of the file, made once; empty when the file is missing.
inline const std::vector<ScriptSamples>& AllScriptSamples() {
    static const std::vector<ScriptSamples> all = [] {
        using namespace script_data;
        // Code points no face draws: the first unassigned one, the first after the last variation selector, and the
        // first private-use ones of the first plane and of the planes above it.
        const std::wstring unassigned = Wide(FirstOf(U_UNASSIGNED, 0)) + Wide(FirstOf(U_UNASSIGNED, 0xE0100));
        const std::wstring privateUse =
            Wide(FirstOf(U_PRIVATE_USE_CHAR, 0)) + Wide(FirstOf(U_PRIVATE_USE_CHAR, 0x10000));
        std::vector<ScriptSamples> made;
        for (const auto& [scriptName, points] : ReadScripts()) {
            const std::string script = scriptName;  // a copy: a lambda below uses it
            std::vector<char32_t> letters, others;
            std::map<int8_t, char32_t> marks;  // the first of each kind
            for (const char32_t c : points) {
                if (IsLetter(c))
                    letters.push_back(c);
                else if (IsMark(c))
                    marks.emplace(int8_t(u_charType(UChar32(c))), c);
                else if (u_charType(UChar32(c)) != U_CONTROL_CHAR && u_charType(UChar32(c)) != U_UNASSIGNED)
                    others.push_back(c);
            }
            // What marks go on and what stands around the code points without a face: letters, else what the
            // script has.
            const std::vector<char32_t>& own = letters.empty() ? others : letters;
            const auto nth = [&](std::size_t n) { return own.empty() ? std::wstring() : Wide(own[n % own.size()]); };
            ScriptSamples samples{script, {}, {}};
            const auto add = [&](const std::string& kind, const std::wstring& text) {
                if (!text.empty())
                    samples.samples.push_back(ScriptSample{script, kind, text});
            };
            const std::string letter = letters.empty() ? "sign" : "letter";
            add(letter + "s", nth(0) + nth(1) + nth(2));
            const std::pair<int8_t, const char*> kinds[] = {
                {U_NON_SPACING_MARK, "Mn"}, {U_COMBINING_SPACING_MARK, "Mc"}, {U_ENCLOSING_MARK, "Me"}};
            for (const auto& [category, abbreviation] : kinds) {
                if (const auto mark = marks.find(category); mark != marks.end())
                    add(letter + " + " + abbreviation, nth(0) + Wide(mark->second));
            }
            add(letter + "s among unassigned and private use", nth(0) + unassigned + nth(1) + privateUse + nth(2));
            for (const ScriptSample& sample : samples.samples)
                samples.all += (samples.all.empty() ? L"" : L" ") + sample.text;
            made.push_back(std::move(samples));
        }
        return made;
    }();
    return all;
}

}  // namespace testing_support
