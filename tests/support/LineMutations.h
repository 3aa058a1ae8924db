// Mutations of a good protocol line for robustness tests: the ways a peer's line can be cut short or mangled. The
// text type is the line's (std::wstring on the client, std::string on the service); fields are split on ':'.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace vorbel_test {

template <class Text>
std::vector<Text> SplitOnColons(const Text& line) {
    std::vector<Text> fields(1);
    for (auto c : line) {
        if (c == ':')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

template <class Text>
Text JoinWithColons(const std::vector<Text>& fields) {
    Text line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ':';
        line += fields[i];
    }
    return line;
}

// Every prefix of the seed; each field replaced by each odd value, dropped and doubled; a trailing empty field and
// a trailing very long one.
template <class Text>
std::vector<Text> LineMutations(const Text& seed, const std::vector<Text>& oddFields) {
    std::vector<Text> out;
    for (std::size_t n = 0; n < seed.size(); ++n)
        out.push_back(seed.substr(0, n));
    const std::vector<Text> fields = SplitOnColons(seed);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (const Text& odd : oddFields) {
            std::vector<Text> changed = fields;
            changed[i] = odd;
            out.push_back(JoinWithColons(changed));
        }
        std::vector<Text> dropped = fields;
        dropped.erase(dropped.begin() + static_cast<std::ptrdiff_t>(i));
        out.push_back(JoinWithColons(dropped));
        std::vector<Text> doubled = fields;
        doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), fields[i]);
        out.push_back(JoinWithColons(doubled));
    }
    out.push_back(seed + Text(1, ':'));
    out.push_back(seed + Text(1, ':') + Text(5000, 'y'));
    return out;
}

// count random edits of the seed (1 to 4 characters inserted, erased or replaced, drawn from the alphabet); the
// caller's generator keeps every run the same.
template <class Text>
std::vector<Text> RandomLineEdits(const Text& seed, const Text& alphabet, std::mt19937& random, int count) {
    std::vector<Text> out;
    for (int k = 0; k < count; ++k) {
        Text line = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = line.empty() ? 0 : random() % (line.size() + 1);
            const auto c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0:
                    line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), c);
                    break;
                case 1:
                    if (at < line.size())
                        line.erase(at, 1);
                    break;
                default:
                    if (at < line.size())
                        line[at] = c;
                    break;
            }
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace vorbel_test
