// How the find-friend dialog hears the result of a friend search by id.
#pragma once

#include <string>

struct tagSearchUserResult {
    int found = 0;  // 1 when the server reported "ok"
    int reserved = 0;
    std::wstring userId;  // the found user's telephone number
    std::wstring name;
    std::wstring status;  // the found user's status message
};

class ISearchFriendListener {
public:
    // status 1: the reply arrived (look at found); 0: the search failed. The result is valid during the call only.
    virtual void OnSearchResult(int status, const tagSearchUserResult* result, int value) = 0;

protected:
    ~ISearchFriendListener() = default;
};
