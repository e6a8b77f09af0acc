#pragma once
#include <optional>
#include <string>

#include "engine/core/App.h"
#include "services/client/OnlineServices.h"
#include "services/protocol/Api.h"

namespace ta::services {

// Why a reply is not a success, in the words the game logs.
struct Refusal {
    int status = 0;
    std::string kind;
    std::string message;
};
std::optional<Refusal> RefusalOf(const HttpReply& reply, const std::string& address);

// What the authentication, relay and lobby services share: every failure of one service is its own
// exception type E, carrying the daemon's message.
template <class E>
class ServiceClient {
public:
    explicit ServiceClient(App& app) : app_(app) {}

    OnlineServices& online() const { return app_.Get<OnlineServices>(); }

    Task<HttpReply> Call(HttpMethod method, std::string path, std::string body, std::string token) {
        online().template RequireInitialized<E>();
        co_return co_await online().Fetch(method, std::move(path), std::move(body), std::move(token));
    }

    // A success, or E with the service's message.
    void Expect(const HttpReply& reply) const {
        if (auto r = RefusalOf(reply, online().config().address)) throw E(r->message, r->status, r->kind);
    }
    template <class T>
    T Answer(const HttpReply& reply) const {
        Expect(reply);
        try {
            return FromJson<T>(reply.body);
        } catch (const ProtocolError& e) {
            throw E(std::string("the online services sent an answer the game cannot read: ") + e.what(),
                    static_cast<int>(reply.status), "bad_answer");
        }
    }
    // An id as one path segment; an empty one is refused here, since it would name another endpoint.
    std::string Segment(const std::string& id, const char* what) const {
        if (id.empty()) throw E(std::string("the ") + what + " is empty", 0, "bad_request");
        return EscapePathSegment(id);
    }

private:
    App& app_;
};

}  // namespace ta::services
