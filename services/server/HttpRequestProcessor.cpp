/*
 * Runs cpp-httplib on a request held in memory instead of a socket. Process wraps the bytes in a
 * MemoryStream, lets the library parse, route and answer through it, and returns the collected
 * bytes with the decision to close.
 */
#include "services/server/HttpRequestProcessor.h"

#include <algorithm>
#include <cstring>

namespace ta::services {
namespace {

// One flag per thread, so workers do not disturb each other; a handler must set it on the thread
// that runs Process.
thread_local bool closeAfterRequest = false;

// One whole request to read, and the answer collected.
class MemoryStream final : public httplib::Stream {
public:
    // Copies nothing: the request, the address and the output string must outlive the stream.
    MemoryStream(std::string_view request, const std::string& remoteAddress, std::string& out)
        : request_(request), remoteAddress_(remoteAddress), out_(out) {}

    bool is_readable() const override { return offset_ < request_.size(); }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, std::size_t size) override {
        const std::size_t n = std::min(size, request_.size() - offset_);
        if (n == 0) return -1;  // the request was framed whole: asking for more is a malformed one
        std::memcpy(ptr, request_.data() + offset_, n);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, std::size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = remoteAddress_;
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip.clear();
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    std::string_view request_;
    const std::string& remoteAddress_;
    std::string& out_;
    std::size_t offset_ = 0;
};

}  // namespace

void HttpRequestProcessor::CloseConnectionAfterThisRequest() {
    closeAfterRequest = true;
}

HttpAnswerBytes HttpRequestProcessor::Process(std::string_view request, const std::string& remoteAddress,
                                              bool last) {
    HttpAnswerBytes answer;
    MemoryStream stream(request, remoteAddress, answer.bytes);
    // Cleared because a worker thread is reused; a flag left by its previous request would close
    // this connection.
    closeAfterRequest = false;
    bool connectionClosed = false;
    const bool ok = process_request(stream, last, connectionClosed, nullptr);
    // Any one reason is enough to close, including the library's failure to process the request.
    answer.close = !ok || last || connectionClosed || closeAfterRequest;
    return answer;
}

}  // namespace ta::services
