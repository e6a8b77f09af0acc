/*
 * Connects the socket server, cpp-httplib's routing and the Api. Configure registers routes and
 * hooks once, at construction; Start then creates an EventHttpServer whose callback hands each
 * whole request to HttpRequestProcessor::Process. There the pre-routing hook runs first and may
 * answer by itself; otherwise the library picks the route's handler. Both ways lead to Serve,
 * which turns the request into an ApiRequest and writes the Api's answer back. Answers of 400 and
 * above that have no body get one from the error hook.
 */
#include "services/server/HttpFront.h"

#include <optional>
#include <regex>
#include <vector>

#include "services/server/EventHttpServer.h"
#include "services/server/HttpRequestProcessor.h"

namespace ta::services {
namespace {

// Statuses without a case fall in two groups: 503 gives "internal", 405 gives "http_error".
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
        default:
            return "HTTP status " + std::to_string(status);
    }
}

// An empty body sets no content and no content type, which lets the error hook see that an error
// answer still needs its body.
void Write(httplib::Response& res, const ApiResponse& answer) {
    res.status = answer.status;
    if (answer.retryAfterSeconds) res.set_header("Retry-After", std::to_string(*answer.retryAfterSeconds));
    if (!answer.body.empty()) res.set_content(answer.body, "application/json");
}

}  // namespace

// Holds references to the Api and the logger, so both must outlive it. `front` is declared after
// `server` and so is destroyed before it, which matters because the callback in `front` uses
// `server`.
struct HttpFront::Impl {
    Impl(Api& a, const Logger& l, HttpSettings s) : api(a), log(l), settings(std::move(s)) {}

    Api& api;
    const Logger& log;
    HttpSettings settings;
    HttpRequestProcessor server;
    // Holds a value only between a successful Start and the next Stop; Start and Port test it for
    // that.
    std::optional<EventHttpServer> front;

    struct RouteEntry {
        std::string method;
        std::regex pattern;
        ta::services::Route route;
    };
    // The routes given to the library, kept a second time because ServeBodyless has to match paths
    // before the library's own routing has run.
    std::vector<RouteEntry> routes;

    void Serve(ta::services::Route route, const httplib::Request& req, const std::smatch& matches,
               httplib::Response& res) {
        ApiRequest request;
        request.body = req.body;
        request.authorization = req.get_header_value("Authorization");
        request.remoteAddress = req.remote_addr;
        // Starts at 1 because match 0 is the whole path. "/v1/lobbies/abc/players/p1" gives the
        // params "abc" and "p1", in the order of the pattern's groups.
        for (std::size_t i = 1; i < matches.size(); ++i) request.params.push_back(matches[i].str());
        // Left unset when the query has no count, so the Api can tell a missing one from an empty
        // one.
        if (req.has_param("count")) request.count = req.get_param_value("count");
        Write(res, api.Handle(route, request));
    }

    // Registers a route in both tables, so a request gets the same handling with or without a
    // body. The tables have no lock: call this only before Start.
    void Route(const char* method, const char* pattern, ta::services::Route route) {
        routes.push_back({method, std::regex(pattern), route});
        auto handler = [this, route](const httplib::Request& req, httplib::Response& res) {
            Serve(route, req, req.matches, res);
        };
        // A string_view compares the text; comparing the const char* itself would compare
        // addresses.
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

    // The front frames a body by its Content-Length only (a chunked one is refused before it is
    // read); a compressed body would be inflated past the limit, so it is refused, and the
    // connection closed after the answer.
    static bool RefuseCompressedBody(const httplib::Request& req, httplib::Response& res) {
        const std::string encoding = req.get_header_value("Content-Encoding");
        // The match is exact, so "gzip" is refused and so is "Identity" with a capital.
        if (encoding.empty() || encoding == "identity") return false;
        Write(res, ErrorResponse(415, "unsupported_encoding",
                                 "request bodies are not accepted compressed (Content-Encoding: " + encoding +
                                     ")"));
        // The header tells the client; the flag set on the next line makes Process report the
        // close to the socket side.
        res.set_header("Connection", "close");
        HttpRequestProcessor::CloseConnectionAfterThisRequest();
        return true;
    }

    // HTTP/1.1 lets a request without Content-Length or chunking carry no body, but
    // this version of the library refuses such a POST as malformed. Those requests
    // are served here, before the library tries to read a body.
    httplib::Server::HandlerResponse ServeBodyless(const httplib::Request& req, httplib::Response& res) {
        // Other methods, and requests that declare a body, go on to the library's normal routing.
        if ((req.method != "POST" && req.method != "PUT") || req.has_header("Content-Length") ||
            req.has_header("Transfer-Encoding"))
            return httplib::Server::HandlerResponse::Unhandled;
        for (const auto& entry : routes) {
            std::smatch matches;
            // regex_match must cover the whole path, so "/v1/lobbies" does not also take
            // "/v1/lobbies/abc/join". The matches point into req.path, which outlives the call to
            // Serve.
            if (entry.method == req.method && std::regex_match(req.path, matches, entry.pattern)) {
                Serve(entry.route, req, matches, res);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // No route fits, so the library goes on and its refusal gets a body from the error hook.
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void Configure() {
        using R = ta::services::Route;
        // Answered without the Api and without a body.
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
            // Comes before ServeBodyless, which would otherwise serve a POST that names an
            // encoding but has no Content-Length.
            if (RefuseCompressedBody(req, res)) return httplib::Server::HandlerResponse::Handled;
            return ServeBodyless(req, res);
        });

        // The library's own refusals (unknown path, body too large, bad request line)
        // come without a body; give them the API's error form.
        server.set_error_handler(
            httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
                // An answer that already has a body, such as an error from the Api, keeps it.
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                Write(res, ErrorResponse(res.status, std::string(KindOf(res.status)),
                                         MessageOf(res.status, settings.maxBodyBytes)));
                return httplib::Server::HandlerResponse::Handled;
            }));
        server.set_exception_handler(
            [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
                // The exception's details go neither to the client nor to the log.
                log.Error("http: a handler failed");
                Write(res, ErrorResponse(500, "internal", "the service failed to answer"));
            });
        // The level is read once, at construction; raising it to Debug later does not add this
        // logger.
        if (log.Enabled(LogLevel::Debug)) {
            server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
                log.Debug("http: " + req.method + " " + req.path + " -> " + std::to_string(res.status) +
                          " for " + req.remote_addr);
            });
        }
        // The same limit that Start gives the framing, so both layers agree on what is too large.
        server.set_payload_max_length(settings.maxBodyBytes);
    }
};

HttpFront::HttpFront(Api& api, const Logger& log, HttpSettings settings)
    : impl_(new Impl(api, log, std::move(settings))) {
    // Done before any worker exists, so routes and hooks do not change while requests are served.
    impl_->Configure();
}

HttpFront::~HttpFront() {
    Stop();
}

void HttpFront::Start() {
    // A second Start while running does nothing.
    if (impl_->front) return;
    const HttpSettings& s = impl_->settings;
    // Settings not named here keep EventHttpSettings' defaults: the backlog, the requests per
    // connection and the head limit.
    impl_->front.emplace(
        EventHttpSettings{.listenAddress = s.listenAddress,
                          .port = s.port,
                          .limits = {.maxBodyBytes = s.maxBodyBytes},
                          .workers = s.threads,
                          .maxConnections = s.maxConnections,
                          .maxConnectionsPerAddress = s.maxConnectionsPerAddress,
                          .requestTimeout = s.requestTimeout,
                          .keepAliveTimeout = s.keepAliveTimeout},
        [this](std::string_view request, const std::string& address, bool last) {
            return impl_->server.Process(request, address, last);
        });
    try {
        impl_->front->Start();
    } catch (...) {
        // An object that failed to start must not stay in `front`: Port would ask it for a port
        // and a later Start would return without trying.
        impl_->front.reset();
        throw;
    }
}

void HttpFront::Stop() {
    // Destroys the socket server but keeps routes and settings, so Start may follow. With nothing
    // running it has no effect.
    impl_->front.reset();
}

std::uint16_t HttpFront::Port() const {
    return impl_->front ? impl_->front->Port() : 0;
}

}  // namespace ta::services
