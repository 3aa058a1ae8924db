// A desktop entry file read back as written: its groups in order, each with its keys and raw (still escaped)
// values, and the entry's actions in the order the Actions key lists them.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"

namespace vorbel_test {

struct DesktopEntryFile {
    struct Group {
        std::string name;
        std::map<std::string, std::string> keys;
    };
    std::vector<Group> groups;

    static DesktopEntryFile Read(const std::filesystem::path& path) {
        DesktopEntryFile file;
        std::istringstream in(ReadAll(path));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            if (line.front() == '[' && line.back() == ']') {
                file.groups.push_back({line.substr(1, line.size() - 2), {}});
                continue;
            }
            const auto eq = line.find('=');
            if (eq != std::string::npos && !file.groups.empty())
                file.groups.back().keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return file;
    }

    const Group* Find(const std::string& name) const {
        for (const Group& g : groups)
            if (g.name == name)
                return &g;
        return nullptr;
    }
    std::string Key(const std::string& group, const std::string& key) const {
        const Group* g = Find(group);
        if (!g)
            return {};
        auto it = g->keys.find(key);
        return it == g->keys.end() ? std::string() : it->second;
    }
    // Each action of the Actions key: its Name and Exec values.
    std::vector<std::pair<std::string, std::string>> Actions() const {
        std::vector<std::pair<std::string, std::string>> out;
        std::istringstream ids(Key("Desktop Entry", "Actions"));
        std::string id;
        while (std::getline(ids, id, ';')) {
            if (id.empty())
                continue;
            const std::string group = "Desktop Action " + id;
            out.emplace_back(Key(group, "Name"), Key(group, "Exec"));
        }
        return out;
    }
};

}  // namespace vorbel_test
