#include "services/server/HttpFraming.h"

#include <gtest/gtest.h>

namespace ta::services {
namespace {

using Kind = HttpFrame::Kind;

TEST(HttpFraming, FindsWhereEachRequestEndsAndRefusesWhatCannotBeFramed) {
    const HttpLimits limits{.maxHeadBytes = 256, .maxBodyBytes = 8};
    struct Case {
        std::string bytes;
        Kind kind;
        std::size_t requestBytes = 0;  // Complete
        int status = 0;                // Refused
    };
    const std::string get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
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

TEST(HttpFraming, MarksTheExpectLineSoTheFrontAnswersItAlone) {
    const std::string head = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    const HttpFrame waiting = FrameRequest(head, {});
    EXPECT_EQ(waiting.kind, Kind::NeedMore);
    EXPECT_TRUE(waiting.expectsContinue);
    EXPECT_EQ(head.substr(waiting.expectLineAt, waiting.expectLineBytes), "Expect: 100-continue\r\n");
    EXPECT_EQ(FrameRequest(head + "{}", {}).kind, Kind::Complete);
}

}  // namespace
}  // namespace ta::services
