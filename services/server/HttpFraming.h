#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ta::services {

// Where one request ends in the bytes read so far from a connection, found before any of it is
// handed to the HTTP library, so that a connection costs a worker only once its whole request is in.
// The head is checked strictly on the way: a header value with a control byte (NUL included), a
// header line that is folded or has no name, and more than one Content-Length are refused, and so are
// bodies that cannot be framed by their Content-Length.
struct HttpFrame {
    enum class Kind { NeedMore, Complete, Refused };
    Kind kind = Kind::NeedMore;
    std::size_t headBytes = 0;     // known once the head is in
    std::size_t requestBytes = 0;  // head and body, known once the head is in
    // NeedMore before the head is in: the bytes before this hold no end of the head, so the next
    // call for the same bytes with more after them may search on from here.
    std::size_t searchedBytes = 0;
    bool expectsContinue = false;  // the head asks for "100 Continue" before its body
    // The "Expect" header line's place in the head, to leave out of what the library is given.
    std::size_t expectLineAt = 0;
    std::size_t expectLineBytes = 0;
    // Refused: the answer's status, error kind and message.
    int status = 0;
    std::string errorKind;
    std::string message;
};

struct HttpLimits {
    std::size_t maxHeadBytes = 64 * 1024;  // request line and header lines
    std::size_t maxBodyBytes = 16 * 1024;
};

// `searchFrom`: a searchedBytes of an earlier call for the start of the same bytes, so that a head
// that trickles in is not searched again from its first byte at each read.
HttpFrame FrameRequest(std::string_view bytes, const HttpLimits& limits, std::size_t searchFrom = 0);

// A whole answer with the API's error body that closes the connection.
std::string ErrorAnswerBytes(int status, const std::string& kind, const std::string& message,
                             std::optional<long> retryAfterSeconds = std::nullopt);

}  // namespace ta::services
