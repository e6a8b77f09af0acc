/*
 * Feeds RefusalOf a table of HTTP replies and compares the refusal it makes of each, if any. The
 * successful replies give none, and status 0 gives "unreachable" with the address and the
 * transport's error in its text. A body with both an error and a message is passed on as it is;
 * the remaining replies get a general text naming the status.
 */
#include <gtest/gtest.h>

#include "services/client/ServiceClient.h"

namespace ta::services {
namespace {

TEST(RefusalOf, TellsWhatTheGameLogsForEachKindOfReply) {
    const std::string at = "http://127.0.0.1:9";
    // The 404 row has a readable error but no message, and still expects the general "http_error":
    // both fields are needed for the service's own words to be used.
    const struct {
        HttpReply reply;
        std::optional<Refusal> expected;
    } cases[] = {
        {{200, R"({"joinCode":"ABCDEF"})", ""}, std::nullopt},
        {{204, "", ""}, std::nullopt},
        {{0, "", "Connection refused"},
         Refusal{0, "unreachable",
                 "cannot reach the online services at http://127.0.0.1:9: Connection refused"}},
        {{409, R"({"error":"conflict","message":"the lobby is full"})", ""},
         Refusal{409, "conflict", "the lobby is full"}},
        {{502, "<html>Bad Gateway</html>", ""},
         Refusal{502, "http_error", "the online services answered HTTP 502"}},
        {{404, R"({"error":"not_found"})", ""},
         Refusal{404, "http_error", "the online services answered HTTP 404"}},
        {{302, "", ""}, Refusal{302, "http_error", "the online services answered HTTP 302"}},
    };
    for (const auto& c : cases) {
        const auto got = RefusalOf(c.reply, at);
        // Has to be an ASSERT: the lines below dereference both optionals, which is valid only
        // once they are known to agree.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.reply.status;
        if (!got) continue;
        EXPECT_EQ(got->status, c.expected->status);
        EXPECT_EQ(got->kind, c.expected->kind);
        EXPECT_EQ(got->message, c.expected->message);
    }
}

}  // namespace
}  // namespace ta::services
