/*
 * Relays UDP datagrams between game peers and the relay on one background thread, dropping some
 * and holding the rest for a fixed delay. The constructor binds the front socket before it starts
 * the thread; after that the peer maps, the queue and the back sockets belong to the thread alone,
 * and callers share only the atomic totals and the stop flag. Each pass of the loop polls, drains
 * the readable sockets into the queue and sends what has come due.
 */
#include "bench/e2e/LossyRelayShim.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace soak {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Address(const std::string& ip, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1) throw std::runtime_error("not an IPv4 address: " + ip);
    return a;
}

int BoundSocket(const sockaddr_in& at) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error("no UDP socket");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind UDP " + std::to_string(ntohs(at.sin_port)));
    }
    return fd;
}

// Address in the upper bits, port in the low 16, both left in network byte order: two peers on one
// IP with different ports get different keys.
std::uint64_t KeyOf(const sockaddr_in& a) {
    return (static_cast<std::uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
}

struct Pending {
    Clock::time_point due;
    int fd;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
    bool toRelay;
};

}  // namespace

LossyRelayShim::LossyRelayShim(Options options) : options_(std::move(options)) {
    relay_ = Address(options_.relayAddress, options_.relayPort);
    front_ = BoundSocket(Address(options_.listenAddress, options_.listenPort));
    thread_ = std::thread([this] { Run(); });
}

LossyRelayShim::~LossyRelayShim() {
    stop_ = true;
    // The join must come before the close, as the thread still polls front_. It sees stop_ within
    // one pass, whose poll waits 5 ms at most.
    if (thread_.joinable()) thread_.join();
    if (front_ >= 0) ::close(front_);
}

LossyRelayShim::Counts LossyRelayShim::counts() const {
    return {totals_.toRelay, totals_.toRelayBytes, totals_.fromRelay, totals_.fromRelayBytes,
            totals_.droppedToRelay, totals_.droppedFromRelay, totals_.peers, totals_.sendErrors};
}

void LossyRelayShim::Run() {
    std::mt19937_64 random(options_.seed);
    std::bernoulli_distribution lose(options_.loss);
    struct Back {
        int fd;
        sockaddr_in peer;
    };
    std::map<std::uint64_t, Back> backs;  // by the peer's address
    std::map<int, std::uint64_t> peerOfFd;
    std::deque<Pending> queue;  // one delay for all: due times stay in order
    std::vector<std::uint8_t> buffer(65536);
    const sockaddr_in anyLoopback = Address(options_.relayAddress, 0);

    auto take = [&](int fd, const sockaddr_in& to, bool toRelay, std::size_t n) {
        auto& count = toRelay ? totals_.toRelay : totals_.fromRelay;
        auto& bytes = toRelay ? totals_.toRelayBytes : totals_.fromRelayBytes;
        auto& dropped = toRelay ? totals_.droppedToRelay : totals_.droppedFromRelay;
        if (lose(random)) {
            ++dropped;
            return;
        }
        // Counted on queueing, not on sending: a datagram that later fails in sendto is in both
        // this count and sendErrors.
        ++count;
        bytes += n;
        queue.push_back({Clock::now() + options_.delay, fd, to,
                         std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(n)), toRelay});
    };

    std::vector<pollfd> fds;
    while (!stop_) {
        fds.clear();
        fds.push_back({front_, POLLIN, 0});
        for (const auto& [key, back] : backs) fds.push_back({back.fd, POLLIN, 0});
        int wait = 5;
        if (!queue.empty()) {
            // The cast cuts to whole milliseconds: with 3.7 ms left poll waits 3, then 0 until the
            // datagram is due. An overdue one gives a negative number, raised to 0.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(queue.front().due - Clock::now());
            wait = std::max(0, std::min<int>(wait, static_cast<int>(left.count())));
        }
        ::poll(fds.data(), fds.size(), wait);
        for (const pollfd& p : fds) {
            if (!(p.revents & POLLIN)) continue;
            for (;;) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(p.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
                // The sockets do not block, so an empty one ends the drain here. A datagram of
                // zero length returns 0 and is forwarded like the others.
                if (n < 0) break;
                if (p.fd == front_) {
                    auto it = backs.find(KeyOf(from));
                    if (it == backs.end()) {
                        const int fd = BoundSocket(anyLoopback);
                        it = backs.emplace(KeyOf(from), Back{fd, from}).first;
                        peerOfFd[fd] = KeyOf(from);
                        ++totals_.peers;
                    }
                    take(it->second.fd, relay_, true, static_cast<std::size_t>(n));
                } else {
                    // Replies leave through front_, so the peer sees them come from the address it
                    // sent to.
                    take(front_, backs.at(peerOfFd.at(p.fd)).peer, false, static_cast<std::size_t>(n));
                }
            }
        }
        const auto now = Clock::now();
        while (!queue.empty() && queue.front().due <= now) {
            const Pending& d = queue.front();
            if (::sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to) < 0)
                ++totals_.sendErrors;
            // d refers into the queue, so the pop has to follow the last use of it.
            queue.pop_front();
        }
    }
    for (const auto& [key, back] : backs) ::close(back.fd);
}

}  // namespace soak
