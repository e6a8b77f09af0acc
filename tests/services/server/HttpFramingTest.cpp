/*
 * Runs FrameRequest over literal request bytes and checks its three answers: more bytes needed, a
 * complete request with its length, or a refusal with an HTTP status. The first test is a table of
 * whole inputs. The second feeds each request in growing prefixes and compares a resumed search
 * with a fresh one, so the search position is what it carries from call to call. The third checks
 * how a pending Expect line is reported.
 */
#include "services/server/HttpFraming.h"

#include <gtest/gtest.h>

namespace ta::services {
namespace {

using Kind = HttpFrame::Kind;

TEST(HttpFraming, FindsWhereEachRequestEndsAndRefusesWhatCannotBeFramed) {
    // Both limits are small so that short literals can cross them. A declared length of 9 exceeds
    // 8 and gives 413 before any body byte has come, and 300 letters pass 256 head bytes and give
    // 431 whether or not the blank line follows.
    const HttpLimits limits{.maxHeadBytes = 256, .maxBodyBytes = 8};
    struct Case {
        std::string bytes;
        Kind kind;
        std::size_t requestBytes = 0;  // Complete
        int status = 0;                // Refused
    };
    const std::string get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    // Lengths count from the first byte given, a skipped leading line break included: 2 + 14 + 2 =
    // 18. With a body, 17 + 19 + 2 bytes of head and 4 of body make 42, and the GET behind them
    // stays outside.
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\nHost: x\r\n", Kind::NeedMore},
        {get, Kind::Complete, get.size()},
        {get + get, Kind::Complete, get.size()},  // pipelined: the first one only
        {"\r\nGET / HTTP/1.1\n\n", Kind::Complete, 18},
        {"POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nab", Kind::NeedMore},
        {"POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcdGET", Kind::Complete, 42},
        {"POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n", Kind::Refused, 0, 413},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", Kind::Refused, 0, 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Kind::Refused, 0, 400},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\na", Kind::Refused, 0, 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Kind::Refused, 0, 411},
        {"GET / HTTP/1.1\r\nX: a\x7F\r\n\r\n", Kind::Refused, 0, 400},
        {"GET / HTTP/1.1\r\nX: a\tb\r\n\r\n", Kind::Complete, 26},  // a tab is fine
        {"GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", Kind::Refused, 0, 400},  // folded
        {"GET / HTTP/1.1\r\n: a\r\n\r\n", Kind::Refused, 0, 400},
        {"GET / HTTP/1.1\r\nX Y: a\r\n\r\n", Kind::Refused, 0, 400},
        {"GET /\x01 HTTP/1.1\r\n\r\n", Kind::Refused, 0, 400},
        {"GET / HTTP/1.1\r\nX: " + std::string(300, 'a'), Kind::Refused, 0, 431},
        {"GET / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n", Kind::Refused, 0, 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const HttpFrame frame = FrameRequest(c.bytes, limits);
        EXPECT_EQ(frame.kind, c.kind);
        if (c.kind == Kind::Complete) {
            EXPECT_EQ(frame.requestBytes, c.requestBytes);
        }
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(frame.status, c.status);
        }
    }
}

// The front frames what it has after each read, searching on from where the last search stopped:
// every cut of the bytes must frame as the whole does.
TEST(HttpFraming, ARequestArrivingInPiecesFramesAsAWholeOne) {
    const HttpLimits limits{.maxHeadBytes = 256, .maxBodyBytes = 8};
    const std::vector<std::string> requests = {
        "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET / HTTP/1.1\nHost: x\n\nGET",
        "\r\nGET / HTTP/1.1\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd",
        "POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n",
        "GET / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n",
    };
    for (const std::string& whole : requests) {
        std::size_t searched = 0;
        for (std::size_t size = 0; size <= whole.size(); ++size) {
            SCOPED_TRACE(whole.substr(0, size));
            const std::string_view part(whole.data(), size);
            const HttpFrame expected = FrameRequest(part, limits);
            const HttpFrame frame = FrameRequest(part, limits, searched);
            EXPECT_EQ(frame.kind, expected.kind);
            EXPECT_EQ(frame.requestBytes, expected.requestBytes);
            EXPECT_EQ(frame.status, expected.status);
            // A search position is carried on only from a frame that needs more, so the loop ends
            // at the first final answer. For the request with a trailing GET that comes before the
            // G is reached.
            if (frame.kind != Kind::NeedMore) break;
            searched = frame.searchedBytes;
        }
    }
}

TEST(HttpFraming, MarksTheExpectLineSoTheFrontAnswersItAlone) {
    const std::string head = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    const HttpFrame waiting = FrameRequest(head, {});
    EXPECT_EQ(waiting.kind, Kind::NeedMore);
    EXPECT_TRUE(waiting.expectsContinue);
    // The Expect line starts after the 17 bytes of the request line and is 22 bytes long, its CRLF
    // included.
    EXPECT_EQ(head.substr(waiting.expectLineAt, waiting.expectLineBytes), "Expect: 100-continue\r\n");
    EXPECT_EQ(FrameRequest(head + "{}", {}).kind, Kind::Complete);
}

}  // namespace
}  // namespace ta::services
