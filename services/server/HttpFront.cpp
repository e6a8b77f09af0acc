#include "services/server/HttpFront.h"

#include <sys/socket.h>

#include <atomic>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "services/server/BoundedHttpServer.h"

namespace ta::services {
namespace {

std::string_view KindOf(int status) {
    switch (status) {
        case 400:
            return "bad_request";
        case 404:
            return "not_found";
        case 413:
            return "payload_too_large";
        case 414:
            return "uri_too_long";
        case 431:
            return "headers_too_large";
        default:
            return status >= 500 ? "internal" : "http_error";
    }
}

std::string MessageOf(int status, std::size_t maxBody) {
    switch (status) {
        case 400:
            return "malformed HTTP request";
        case 404:
            return "no such endpoint";
        case 413:
            return "request body is larger than " + std::to_string(maxBody) + " bytes";
        case 431:
            return "request line and headers are larger than " +
                   std::to_string(BoundedHttpServer::kMaxHeadBytes) + " bytes";
        default:
            return "HTTP status " + std::to_string(status);
    }
}

void Write(httplib::Response& res, const ApiResponse& answer) {
    res.status = answer.status;
    if (answer.retryAfterSeconds) res.set_header("Retry-After", std::to_string(*answer.retryAfterSeconds));
    if (!answer.body.empty()) res.set_content(answer.body, "application/json");
}

}  // namespace

struct HttpFront::Impl {
    Impl(Api& a, const Logger& l, HttpSettings s) : api(a), log(l), settings(std::move(s)) {}

    Api& api;
    const Logger& log;
    HttpSettings settings;
    BoundedHttpServer server;
    std::thread thread;
    std::atomic<bool> finished{false};
    std::uint16_t port = 0;

    struct RouteEntry {
        std::string method;
        std::regex pattern;
        ta::services::Route route;
    };
    std::vector<RouteEntry> routes;

    void Serve(ta::services::Route route, const httplib::Request& req, const std::smatch& matches,
               httplib::Response& res) {
        ApiRequest request;
        request.body = req.body;
        request.authorization = req.get_header_value("Authorization");
        request.remoteAddress = req.remote_addr;
        for (std::size_t i = 1; i < matches.size(); ++i) request.params.push_back(matches[i].str());
        if (req.has_param("count")) request.count = req.get_param_value("count");
        Write(res, api.Handle(route, request));
    }

    void Route(const char* method, const char* pattern, ta::services::Route route) {
        routes.push_back({method, std::regex(pattern), route});
        auto handler = [this, route](const httplib::Request& req, httplib::Response& res) {
            Serve(route, req, req.matches, res);
        };
        const std::string_view m = method;
        if (m == "GET")
            server.Get(pattern, handler);
        else if (m == "POST")
            server.Post(pattern, handler);
        else if (m == "PUT")
            server.Put(pattern, handler);
        else
            server.Delete(pattern, handler);
    }

    // The library checks the body limit against Content-Length only: it would read chunks
    // of any total, and inflate a compressed body past the limit. Such bodies are refused
    // before anything of them is read, and the connection is closed after the answer:
    // the unread rest would otherwise be taken for the next request.
    static bool RefuseUnsizedBody(const httplib::Request& req, httplib::Response& res) {
        const std::string encoding = req.get_header_value("Content-Encoding");
        if (req.has_header("Transfer-Encoding")) {
            Write(res, ErrorResponse(411, "length_required", "a request body needs a Content-Length"));
        } else if (!encoding.empty() && encoding != "identity") {
            Write(res, ErrorResponse(415, "unsupported_encoding",
                                     "request bodies are not accepted compressed (Content-Encoding: " +
                                         encoding + ")"));
        } else {
            return false;
        }
        res.set_header("Connection", "close");
        BoundedHttpServer::CloseConnectionAfterThisRequest();
        return true;
    }

    // HTTP/1.1 lets a request without Content-Length or chunking carry no body, but
    // this version of the library refuses such a POST as malformed. Those requests
    // are served here, before the library tries to read a body.
    httplib::Server::HandlerResponse ServeBodyless(const httplib::Request& req, httplib::Response& res) {
        if ((req.method != "POST" && req.method != "PUT") || req.has_header("Content-Length") ||
            req.has_header("Transfer-Encoding"))
            return httplib::Server::HandlerResponse::Unhandled;
        for (const auto& entry : routes) {
            std::smatch matches;
            if (entry.method == req.method && std::regex_match(req.path, matches, entry.pattern)) {
                Serve(entry.route, req, matches, res);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void Configure() {
        using R = ta::services::Route;
        server.Get("/generate_204",
                   [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        Route("POST", "/v1/auth/anonymous", R::SignIn);
        Route("GET", "/v1/players/me", R::GetMe);
        Route("PUT", "/v1/players/me/name", R::SetName);
        Route("POST", "/v1/relay/allocations", R::CreateAllocation);
        Route("POST", "/v1/relay/allocations/([^/]+)/joincode", R::JoinCode);
        Route("POST", "/v1/relay/join", R::JoinRelay);
        Route("POST", "/v1/lobbies", R::CreateLobby);
        Route("GET", "/v1/lobbies", R::QueryLobbies);
        Route("GET", "/v1/lobbies/([^/]+)", R::GetLobby);
        Route("POST", "/v1/lobbies/([^/]+)/heartbeat", R::Heartbeat);
        Route("POST", "/v1/lobbies/([^/]+)/join", R::JoinLobby);
        Route("DELETE", "/v1/lobbies/([^/]+)/players/([^/]+)", R::RemovePlayer);
        Route("DELETE", "/v1/lobbies/([^/]+)", R::DeleteLobby);

        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (RefuseUnsizedBody(req, res)) return httplib::Server::HandlerResponse::Handled;
            return ServeBodyless(req, res);
        });

        // The library's own refusals (unknown path, body too large, bad request line)
        // come without a body; give them the API's error form.
        server.set_error_handler(
            httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                // The library takes a head that the server cut short for a malformed one.
                if (res.status == 400 && BoundedHttpServer::RequestOverBound()) res.status = 431;
                Write(res, ErrorResponse(res.status, std::string(KindOf(res.status)),
                                         MessageOf(res.status, settings.maxBodyBytes)));
                return httplib::Server::HandlerResponse::Handled;
            }));
        server.set_exception_handler(
            [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
                log.Error("http: a handler failed");
                Write(res, ErrorResponse(500, "internal", "the service failed to answer"));
            });
        if (log.Enabled(LogLevel::Debug)) {
            server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
                log.Debug("http: " + req.method + " " + req.path + " -> " + std::to_string(res.status) +
                          " for " + req.remote_addr);
            });
        }
        // Without it each answer waits on delayed ACKs: ~40 ms per request on loopback.
        server.set_tcp_nodelay(true);
        // The library's default adds SO_REUSEPORT, which lets a second daemon bind the
        // same port and silently share the requests; a daemon that finds its port
        // taken must fail instead. SO_REUSEADDR alone still allows a quick restart.
        server.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // Stopping waits for idle keep-alive connections to time out; keep that short.
        server.set_keep_alive_timeout(1);
        server.set_payload_max_length(settings.maxBodyBytes);
        if (settings.threads > 0) {
            const std::size_t threads = settings.threads;
            server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        }
    }
};

HttpFront::HttpFront(Api& api, const Logger& log, HttpSettings settings)
    : impl_(new Impl(api, log, std::move(settings))) {
    impl_->Configure();
}

HttpFront::~HttpFront() {
    Stop();
}

void HttpFront::Start() {
    if (impl_->thread.joinable()) return;
    const auto& s = impl_->settings;
    int port = s.port;
    if (port == 0) {
        port = impl_->server.bind_to_any_port(s.listenAddress);
    } else if (!impl_->server.bind_to_port(s.listenAddress, port)) {
        port = -1;
    }
    if (port <= 0)
        throw std::runtime_error("cannot listen for HTTP on " + s.listenAddress + ":" +
                                 std::to_string(s.port));
    impl_->port = static_cast<std::uint16_t>(port);
    impl_->finished = false;
    impl_->thread = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->finished = true;
    });
    // This version of the library has no wait_until_ready().
    while (!impl_->server.is_running() && !impl_->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!impl_->server.is_running()) {
        impl_->thread.join();
        throw std::runtime_error("the HTTP server stopped at once");
    }
}

void HttpFront::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    impl_->thread.join();
}

std::uint16_t HttpFront::Port() const {
    return impl_->port;
}

}  // namespace ta::services
