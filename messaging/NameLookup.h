// The detached name lookup shared by the messaging and the file-transfer sessions.
#pragma once

#include <netdb.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>

#include <cstring>
#include <string>
#include <thread>
#include <utility>

// A name lookup may take long and cannot be interrupted, so it runs on a thread that nothing waits for. It uses only
// what it owns and the system's resolver (no library object that the program's end destroys), so it may still run
// while the process ends. `deliver` is called on that thread with the resolver's result (0 or an EAI_ code; a lookup
// that finds no address reports EAI_NONAME) and the first endpoint found. Throws when the thread cannot be started.
template <class Deliver>
void StartDetachedLookup(std::string host, std::string port, Deliver deliver) {
    std::thread([host = std::move(host), port = std::move(port), deliver = std::move(deliver)]() mutable {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        int result = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
        boost::asio::ip::tcp::endpoint endpoint;
        const addrinfo* first = found;
        while (first && first->ai_family != AF_INET && first->ai_family != AF_INET6)
            first = first->ai_next;
        if (result == 0 && first && first->ai_addrlen <= endpoint.capacity()) {
            std::memcpy(endpoint.data(), first->ai_addr, first->ai_addrlen);
            endpoint.resize(first->ai_addrlen);
        } else if (result == 0) {
            result = EAI_NONAME;
        }
        if (found)
            ::freeaddrinfo(found);
        deliver(result, endpoint);
    }).detach();
}

// The session's error for a resolver result, made on the session's own thread.
inline boost::system::error_code LookupError(int result) {
    switch (result) {
        case 0:
            return {};
        case EAI_AGAIN:
            return boost::asio::error::host_not_found_try_again;
        case EAI_SERVICE:
            return boost::asio::error::service_not_found;
        case EAI_FAIL:
            return boost::asio::error::no_recovery;
        default:
            return boost::asio::error::host_not_found;
    }
}
