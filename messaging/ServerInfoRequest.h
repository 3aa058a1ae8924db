// One pending request for server information; answers are matched to requests by order.
#pragma once

#include <string>

class IServerListListener;

struct ServerInfoRequest {
    IServerListListener* listener = nullptr;  // not owned; null once its window has gone
    std::wstring countryCode;
    std::wstring tag;
    int value = 0;
};
