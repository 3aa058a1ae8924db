/*
 * Reads a single HTTP request from a socket, answers it and ends the sending side. Start reads in
 * the background, and its handler moves the request into m_request before Answer chooses a route
 * by path, query and method. Every route ends in exactly one Send, which takes the HTTP version
 * and the accepted encodings from m_request. The pending read and write handlers hold shared
 * pointers to the object, so it lives until the last of them has run.
 */
#include "devserver/WebConnection.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "devserver/Codec.h"
#include "devserver/Service.h"
#include "devserver/Switchboard.h"

namespace devserver {

namespace http = boost::beast::http;

namespace {

// Request bodies of the endpoints are small forms; anything larger is refused before it is read.
constexpr std::uint64_t kBodyLimit = 64 * 1024;

}  // namespace

WebConnection::WebConnection(boost::asio::ip::tcp::socket socket, Service& service)
    : m_stream(std::move(socket)), m_service(service) {}

// The object must already be owned by a shared_ptr, because shared_from_this throws otherwise;
// calling this from the constructor would therefore fail.
void WebConnection::Start() {
    auto self = shared_from_this();
    m_stream.expires_after(std::chrono::seconds(30));
    auto parser = std::make_shared<http::request_parser<http::string_body>>();
    parser->body_limit(kBodyLimit);
    // The read keeps using the parser after Start has returned, so the handler owns a share of it.
    http::async_read(m_stream, m_buffer, *parser, [this, self, parser](boost::beast::error_code ec, std::size_t) {
        // A timeout, a malformed request, an early close or a body over kBodyLimit ends here,
        // without any HTTP answer.
        if (ec) {
            boost::beast::error_code ignored;
            m_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
            return;
        }
        m_request = parser->release();
        Answer();
    });
}

void WebConnection::Answer() {
    std::string target(m_request.target());
    std::string path = target.substr(0, target.find('?'));
    // A forced status is looked up before any route, by the path without its query, so it also
    // covers paths that nothing serves. It is used once: the next request for the path is routed
    // normally.
    auto forced = m_service.nextWebStatus.find(path);
    if (forced != m_service.nextWebStatus.end()) {
        // Copied first, since erasing the entry invalidates the iterator.
        int status = forced->second;
        m_service.nextWebStatus.erase(forced);
        return Send(status, "forced by the control interface");
    }
    if (path == "/pc/getMyinfo.php" && m_request.method() == http::verb::post)
        return MyInfo(m_request.body());
    // The query is matched as a substring of the whole target, and the HTTP method does not
    // matter. A target holding both method values gets the client info.
    if (path == "/pcSetupFile.do" && target.find("method=getClientInfo") != std::string::npos)
        return ClientInfo();
    if (path == "/pcSetupFile.do" && target.find("method=download") != std::string::npos)
        return SetupDownload();
    if (m_request.method() == http::verb::get) {
        // For "/a?x=1" mark is 2 and the query passed on is "x=1"; without a question mark it is
        // empty.
        const std::size_t mark = target.find('?');
        if (auto reply = m_service.Stickers().Web(path, mark == std::string::npos ? "" : target.substr(mark + 1)))
            return Send(reply->status, std::move(reply->body), true);
    }
    if (m_request.method() == http::verb::post) {
        // A request without a Cookie header gives an empty string here.
        const std::string cookie(m_request[http::field::cookie]);
        if (auto reply = m_service.Board().Web(path, m_request.body(), cookie))
            return Send(reply->status, std::move(reply->body), reply->gzipAllowed, reply->cookies);
    }
    Send(404, "not found");
}

void WebConnection::MyInfo(const std::string& body) {
    const std::string userId = FormValue(body, "id");
    auto account = m_service.Accounts().Find(userId);
    if (!account)
        return Send(404, "no such user");
    // The request names a user but carries no credential: answer only for a user whose key exchange succeeded on a
    // messaging connection that is still open.
    if (!m_service.HasKeyedConnection(userId))
        return Send(403, "no session");
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><myInfo><name>" + UrlEncode(account->name) +
                      "</name><status>" + UrlEncode(account->status) + "</status></myInfo></root>";
    // The XML is enciphered under the account's stored password digest before Send may compress
    // it, so a reader has to decompress first and decipher second.
    Send(200, EncipherWebReply(xml, account->passwordMd5), true);
}

void WebConnection::ClientInfo() {
    const ServiceConfig& config = m_service.Config();
    std::string url =
        "http://" + config.publicHost + ":" + std::to_string(config.webPort) + "/pcSetupFile.do?method=download";
    std::string version = config.clientVersion;
    std::string forceupgrade = "N";
    std::string description = "로컬 개발 서버";
    // An offer replaces the version, the force flag and the description, but the address only if
    // it brings its own; otherwise the client is sent back to SetupDownload.
    if (const auto& offer = m_service.updateOffer) {
        version = offer->version;
        forceupgrade = offer->forceupgrade;
        description = "로컬 개발 서버의 새 버전 " + offer->version;
        if (offer->url)
            url = *offer->url;
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><url>" + UrlEncode(url) + "</url><description>" +
                      UrlEncode(description) + "</description><forceupgrade>" + forceupgrade +
                      "</forceupgrade><version>" + version + "</version></root>";
    Send(200, xml, true);
}

void WebConnection::SetupDownload() {
    const auto& offer = m_service.updateOffer;
    std::ifstream in(offer ? offer->packageFile : std::string(), std::ios::binary);
    // The test for an offer comes first, as the others may read through it. An unreadable package
    // gives the same 404 as no offer.
    if (!offer || offer->packageFile.empty() || !in)
        return Send(404, "no update package");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Send(200, bytes.str());
}

// The response is a member because the write goes on after this method returns; a second call
// during that time would overwrite it.
void WebConnection::Send(int status, std::string body, bool gzipAllowed, const std::vector<std::string>& cookies) {
    m_response = Response(static_cast<http::status>(status), m_request.version());
    m_response.set(http::field::server, "vorbel-devserver");
    m_response.set(http::field::content_type, "text/plain; charset=utf-8");
    m_response.keep_alive(false);
    for (const std::string& cookie : cookies)
        m_response.insert(http::field::set_cookie, cookie);
    auto accept = m_request[http::field::accept_encoding];
    if (gzipAllowed && accept.find("gzip") != boost::beast::string_view::npos) {
        body = Gzip(body);
        m_response.set(http::field::content_encoding, "gzip");
    }
    m_response.body() = std::move(body);
    // Computes Content-Length from the body, so it has to follow both the compression and the
    // move.
    m_response.prepare_payload();
    // The reply gets a time of its own: a request that was slow to come does not cut it short.
    m_stream.expires_after(std::chrono::seconds(30));
    auto self = shared_from_this();
    http::async_write(m_stream, m_response, [this, self](boost::beast::error_code, std::size_t) {
        boost::beast::error_code ignored;
        // Only the sending side is shut down, which tells the client that the answer is complete;
        // the socket closes when the handler lets go of the object.
        m_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    });
}

}  // namespace devserver
