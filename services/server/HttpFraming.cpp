/*
 * Finds where one HTTP request ends in a growing buffer, and builds whole error answers as bytes.
 * FrameRequest first looks for the end of the head, then walks the head's lines, and the first
 * rule a line breaks decides the refusal. No state is kept between calls: a caller that gets
 * NeedMore passes the same bytes again with more after them, and searchedBytes only saves repeated
 * searching.
 */
#include "services/server/HttpFraming.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "services/server/Api.h"

namespace ta::services {
namespace {

HttpFrame Refuse(int status, std::string kind, std::string message) {
    HttpFrame frame;
    frame.kind = HttpFrame::Kind::Refused;
    frame.status = status;
    frame.errorKind = std::move(kind);
    frame.message = std::move(message);
    return frame;
}

// The casts matter: std::tolower is undefined for a negative char, which a byte of 0x80 or above
// is where char is signed.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// RFC 9110's token characters.
bool IsTokenChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Horizontal tab is the only control byte a field value may hold.
bool HasControlByte(std::string_view text) {
    // Compared as unsigned, so bytes of 0x80 and above pass; as signed chars they would be below
    // 0x20 and be refused.
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\t') || c == 0x7F;
    });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// The end of the head: the empty line, after CRLF or a bare LF.
std::optional<std::size_t> HeadEnd(std::string_view bytes, std::size_t from) {
    // Each line feed is tested for "\n" or "\r\n" right after it. In "A\r\n\r\n" the first line
    // feed is at 2, so the result is 2 + 3 = 5, one past the empty line.
    for (std::size_t at = bytes.find('\n', from); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') return at + 3;
    }
    return std::nullopt;
}

}  // namespace

HttpFrame FrameRequest(std::string_view bytes, const HttpLimits& limits, std::size_t searchFrom) {
    // Blank lines before a request line are allowed and skipped by the library.
    const auto end = HeadEnd(bytes, std::min(searchFrom, bytes.size()));
    if (!end) {
        // Without this check a client that never ends its head could make the buffer grow without
        // limit. A head of exactly the limit is still accepted.
        if (bytes.size() > limits.maxHeadBytes)
            return Refuse(431, "headers_too_large",
                          "request line and headers are larger than " + std::to_string(limits.maxHeadBytes) +
                              " bytes");
        HttpFrame frame;
        // A line feed in the last two bytes may yet begin the empty line.
        frame.searchedBytes = bytes.size() < 2 ? 0 : bytes.size() - 2;
        return frame;
    }
    // The whole head may arrive in one read, so the limit is checked here as well.
    if (*end > limits.maxHeadBytes)
        return Refuse(431, "headers_too_large",
                      "request line and headers are larger than " + std::to_string(limits.maxHeadBytes) + " bytes");

    HttpFrame frame;
    frame.headBytes = *end;
    std::optional<std::size_t> contentLength;
    bool requestLine = true;
    // *end lies just past a line feed, so the find below succeeds for each line of the head.
    for (std::size_t at = 0; at < *end;) {
        const std::size_t lineEnd = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, lineEnd - at);
        const std::size_t lineAt = at;
        at = lineEnd + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            // Blank lines ahead of the request line are skipped; after it, an empty line ends the
            // head.
            if (requestLine) continue;
            break;
        }
        // Runs before the request line is passed over, so that line is checked for control bytes
        // too, though its syntax is not looked at here.
        if (HasControlByte(line)) return Refuse(400, "bad_request", "a request or header line holds a control byte");
        if (requestLine) {
            requestLine = false;
            continue;
        }
        if (line.front() == ' ' || line.front() == '\t')
            return Refuse(400, "bad_request", "folded header lines are not accepted");
        const std::size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        // A space is no token character, so "Content-Length : 5" is refused rather than read as
        // another header.
        if (colon == std::string_view::npos || name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); }))
            return Refuse(400, "bad_request", "a header line has no valid name");
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Length")) {
            if (contentLength) return Refuse(400, "bad_request", "more than one Content-Length header");
            std::size_t length = 0;
            const auto [p, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            // from_chars takes no sign for an unsigned type and reports overflow, so "+5", "-5",
            // "5, 5", an empty value and a number too large for size_t all end here.
            if (value.empty() || error != std::errc() || p != value.data() + value.size())
                return Refuse(400, "bad_request", "Content-Length is not a whole number");
            contentLength = length;
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            // Refused whatever its value, even beside a Content-Length, so that the body's end has
            // a single source.
            return Refuse(411, "length_required", "a request body needs a Content-Length");
        } else if (EqualsIgnoringCase(name, "Expect")) {
            frame.expectsContinue = EqualsIgnoringCase(value, "100-continue");
            frame.expectLineAt = lineAt;
            // Counts the line ending too: "Expect: 100-continue\r\n" gives 22, so cutting that
            // many bytes leaves no stray blank line.
            frame.expectLineBytes = at - lineAt;
        }
    }
    const std::size_t body = contentLength.value_or(0);
    // Judged from the declared length, before the body has to arrive.
    if (body > limits.maxBodyBytes)
        return Refuse(413, "payload_too_large",
                      "request body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
    frame.requestBytes = *end + body;
    // With a head of 120 bytes and a Content-Length of 30, 149 bytes still give NeedMore and 150
    // give Complete. Bytes beyond requestBytes do not alter the result.
    if (bytes.size() >= frame.requestBytes) frame.kind = HttpFrame::Kind::Complete;
    return frame;
}

std::string ErrorAnswerBytes(int status, const std::string& kind, const std::string& message,
                             std::optional<long> retryAfterSeconds) {
    // Built first because its size in bytes goes into Content-Length.
    const std::string body = ErrorResponse(status, kind, message).body;
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonPhrase(status)) + "\r\n";
    out += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    if (retryAfterSeconds) out += "Retry-After: " + std::to_string(*retryAfterSeconds) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

}  // namespace ta::services
