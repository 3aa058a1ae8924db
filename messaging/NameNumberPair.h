// One member of a room: display name and number (the member's user id).
#pragma once

#include <string>

struct NameNumberPair {
    std::wstring name;
    std::wstring number;
};
