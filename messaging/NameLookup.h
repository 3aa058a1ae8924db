// The detached name lookup shared by the messaging and the file-transfer sessions.
#pragma once

#include <boost/asio.hpp>

#include <string>
#include <thread>
#include <utility>

// A name lookup may take long and cannot be interrupted, so it runs on a thread that nothing waits for. `deliver`
// is called on that thread with the outcome and the first endpoint found; a lookup that finds nothing reports
// host_not_found. Throws when the thread cannot be started.
template <class Deliver>
void StartDetachedLookup(std::string host, std::string port, Deliver deliver) {
    std::thread([host = std::move(host), port = std::move(port), deliver = std::move(deliver)]() mutable {
        boost::system::error_code result;
        boost::asio::ip::tcp::endpoint endpoint;
        try {
            boost::asio::io_context io;
            boost::asio::ip::tcp::resolver resolver(io);
            auto results = resolver.resolve(host, port, result);
            if (!result && results.empty())
                result = boost::asio::error::host_not_found;
            if (!result)
                endpoint = results.begin()->endpoint();
        } catch (...) {
            result = boost::asio::error::host_not_found;
        }
        deliver(result, endpoint);
    }).detach();
}
