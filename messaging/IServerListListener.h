// How a requester hears that the server list it asked for has arrived: the record of the country it asked for (null
// when the list has none), and the tag and value it gave with the request.
#pragma once

#include <string>

struct ServerRecord;

class IServerListListener {
public:
    virtual void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) = 0;

protected:
    ~IServerListListener() = default;
};
