/*
 * Sorts an HTTP reply into success or a refusal with status, kind and message, which ServiceClient
 * throws as its service's exception.
 */
#include "services/client/ServiceClient.h"

namespace ta::services {

std::optional<Refusal> RefusalOf(const HttpReply& reply, const std::string& address) {
    const int status = static_cast<int>(reply.status);
    if (status >= 200 && status < 300) return std::nullopt;
    if (status == 0)
        return Refusal{0, "unreachable",
                       "cannot reach the online services at " + address + ": " + reply.error};
    // A body that is not such JSON, or whose message is empty, falls through to the generic
    // http_error below.
    try {
        auto answer = FromJson<ErrorAnswer>(reply.body);
        if (!answer.message.empty())
            return Refusal{status, std::move(answer.error), std::move(answer.message)};
    } catch (const ProtocolError&) {
    }
    return Refusal{status, "http_error", "the online services answered HTTP " + std::to_string(status)};
}

}  // namespace ta::services
