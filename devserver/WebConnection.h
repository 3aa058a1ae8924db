// One HTTP request on the web port (Boost.Beast): the own-profile endpoint, the version query and the endpoints of
// the switchboard (friends, rooms, web login, friend search). Each connection carries one request and is closed
// after the answer.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <string>
#include <vector>

namespace devserver {

class Service;

class WebConnection : public std::enable_shared_from_this<WebConnection> {
public:
    WebConnection(boost::asio::ip::tcp::socket socket, Service& service);
    void Start();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void Answer();
    void MyInfo(const std::string& body);
    void ClientInfo();
    void SetupDownload();
    void Send(int status, std::string body, bool gzipAllowed = false, const std::vector<std::string>& cookies = {});

    boost::beast::tcp_stream m_stream;
    Service& m_service;
    boost::beast::flat_buffer m_buffer;
    Request m_request;
    Response m_response;
};

}  // namespace devserver
