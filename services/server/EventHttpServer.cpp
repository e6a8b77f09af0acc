/*
 * Serves HTTP with one I/O thread and a pool of workers. The I/O thread accepts connections, reads
 * and frames requests through epoll and queues each whole request as a Job. A worker runs the
 * processor on it, sends what the socket takes at once and hands back a Done with the remainder,
 * waking the I/O thread through an eventfd. Connection records belong to the I/O thread and need
 * no lock; the two queues between the threads have a mutex each. A connection has at most one
 * request with the workers, so its answers leave in order.
 */
#include "services/server/EventHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ta::services {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Epoll tags of the listening socket and the eventfd. Connection ids are used as tags too and
// start at 2, so the three never clash.
constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = 1;
// Also the longest epoll_wait, so a quiet server still notices expired connections.
constexpr std::chrono::milliseconds kSweepInterval{50};
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// The port is left out, so all connections from one host share a count in perAddress. An address
// family other than IPv4 or IPv6 gives an empty string.
std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    return text;
}

// Sends what the socket takes now; false when the connection has failed.
bool SendSome(int fd, const std::string& bytes, std::size_t& sent) {
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE could end
        // the process. MSG_DONTWAIT keeps a slow reader from holding up the thread.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A full socket buffer is no failure: the result is true with `sent` short of the
            // size, so callers must compare the two.
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    return true;
}

// An accepted socket. It goes from Reading to Processing once a request is whole, and to Writing
// when part of an answer is left for the I/O thread to send; a refusal goes from Reading straight
// to Writing. Further requests wait in `in` or in the socket until the current one is answered.
struct Connection {
    enum class State { Reading, Processing, Writing };
    int fd = -1;
    std::string address;
    State state = State::Reading;
    std::string in;
    std::string out;
    std::size_t outSent = 0;
    bool closeAfterWrite = false;
    // After this a whole request in `in` is still answered, while an incomplete one closes the
    // connection.
    bool peerClosed = false;
    bool continueSent = false;
    // So that a request trickling in is not framed again from its first byte at each read: how far
    // `in` holds no end of a head, and once the head is in, the size of the whole request.
    std::size_t searched = 0;
    // Zero while the size is unknown, which lets Frame go on to parse.
    std::size_t awaiting = 0;
    std::size_t served = 0;
    // requestStart marks a request's first byte and does not move as more arrive, so a trickle
    // cannot stretch the time limit. lastActive moves with each read and measures idleness;
    // writeStart covers the I/O thread's whole write.
    SteadyClock::time_point requestStart{}, lastActive{}, writeStart{};
};

// The descriptor is borrowed: the I/O thread keeps it open until the matching Done comes back.
struct Job {
    std::uint64_t id = 0;
    int fd = -1;
    std::string request;
    std::string address;
    bool last = false;
};

// A worker's report on one Job, matched to its connection by id.
struct Done {
    std::uint64_t id = 0;
    std::string rest;  // what the worker could not send at once
    bool close = false;
    bool failed = false;
};

}  // namespace

struct EventHttpServer::Impl {
    Impl(EventHttpSettings s, HttpProcessor p) : settings(std::move(s)), processor(std::move(p)) {}

    EventHttpSettings settings;
    HttpProcessor processor;
    // spareFd holds a descriptor in reserve, given up for a moment when the process has run out of
    // them (see AcceptAll).
    int listenFd = -1, epollFd = -1, wakeFd = -1, spareFd = -1;
    std::uint16_t port = 0;
    std::thread ioThread;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<Job> jobs;
    // Set under jobsMutex when stopping, so a worker between its check and its wait cannot miss
    // the notification.
    bool workersStop = false;

    std::mutex doneMutex;
    std::vector<Done> done;

    // The I/O thread's own.
    std::unordered_map<std::uint64_t, Connection> connections;
    // Entries are erased at zero, so the map does not grow with every address ever seen.
    std::unordered_map<std::string, std::size_t> perAddress;
    // Ids are never reused, not even after a restart, whereas the kernel reuses descriptors. A
    // late event or Done for a closed connection therefore finds nothing instead of a stranger.
    std::uint64_t nextId = 2;
    SteadyClock::time_point nextSweep{};

    void Open() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(settings.port);
        if (inet_pton(AF_INET, settings.listenAddress.c_str(), &address.sin_addr) != 1)
            throw std::runtime_error("bad HTTP listen address " + settings.listenAddress);
        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // SO_REUSEADDR alone: a quick restart works, and a second daemon on the same port fails
        // instead of silently sharing the requests (as SO_REUSEPORT would let it).
        int yes = 1;
        setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // A failed socket() is caught here as well, since bind is skipped for a negative
        // descriptor.
        if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listenFd, settings.backlog) != 0) {
            CloseAll();
            throw std::runtime_error("cannot listen for HTTP on " + settings.listenAddress + ":" +
                                     std::to_string(settings.port));
        }
        // With a configured port of 0 the kernel picks one; this reads back the real number for
        // Port().
        socklen_t length = sizeof address;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        Watch(listenFd, kListenTag, EPOLLIN, EPOLL_CTL_ADD);
        Watch(wakeFd, kWakeTag, EPOLLIN, EPOLL_CTL_ADD);
    }

    void Watch(int fd, std::uint64_t tag, std::uint32_t events, int op) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = tag;
        epoll_ctl(epollFd, op, fd, &e);
    }

    void Wake() {
        const std::uint64_t one = 1;
        // Adds 1 to the eventfd's counter, so several wakes before the next read merge into one.
        // That loses nothing, as Completions takes the whole list.
        [[maybe_unused]] const auto n = write(wakeFd, &one, sizeof one);
    }

    void CloseAll() {
        for (int* fd : {&listenFd, &epollFd, &wakeFd, &spareFd}) {
            // Setting -1 makes a second call harmless, and a closed number is not closed again
            // after the kernel has given it to something else.
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
    }

    // ---- workers ----

    void Work() {
        pthread_setname_np(pthread_self(), "ta-http");
        for (;;) {
            Job job;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [&] { return workersStop || !jobs.empty(); });
                // The stop flag wins over waiting jobs: a worker finishes the one it has and takes
                // no more.
                if (workersStop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // No lock is held here, so a slow request does not keep other workers from the queue.
            HttpAnswerBytes answer = processor(job.request, job.address, job.last);
            std::size_t sent = 0;
            // Sending from here spares most short answers a turn through the I/O thread. It does
            // not race with that thread, which neither writes to nor closes a connection in
            // Processing.
            const bool alive = SendSome(job.fd, answer.bytes, sent);
            {
                std::lock_guard lock(doneMutex);
                // If 600 of 1000 bytes went out, `rest` is the last 400. The entry is queued
                // before Wake, so the woken thread finds it.
                done.push_back({job.id, answer.bytes.substr(sent), answer.close || job.last, !alive});
            }
            Wake();
        }
    }

    // ---- the I/O thread ----

    void Run() {
        pthread_setname_np(pthread_self(), "ta-http-io");
        std::vector<epoll_event> events(256);
        while (!stopping.load(std::memory_order_relaxed)) {
            const int n = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()),
                                     static_cast<int>(kSweepInterval.count()));
            const auto now = SteadyClock::now();
            for (int i = 0; i < n; ++i) {
                // Looked up afresh for each event, because an earlier one in the same batch may
                // have closed this connection.
                const std::uint64_t tag = events[i].data.u64;
                if (tag == kListenTag) {
                    AcceptAll(now);
                } else if (tag == kWakeTag) {
                    // Reading resets the counter; otherwise the eventfd would stay readable and
                    // epoll_wait would return at once every time.
                    std::uint64_t count = 0;
                    [[maybe_unused]] const auto r = read(wakeFd, &count, sizeof count);
                } else if (const auto it = connections.find(tag); it != connections.end()) {
                    OnReady(tag, it->second, events[i].events, now);
                }
            }
            // Runs on every turn, whatever woke the loop, with a fresh time since the events above
            // may have taken a while.
            Completions(SteadyClock::now());
            if (now >= nextSweep) {
                nextSweep = now + kSweepInterval;
                Sweep(now);
            }
        }
        {
            // The workers are joined before any connection is closed, because one may still be
            // sending on its descriptor.
            std::lock_guard lock(jobsMutex);
            workersStop = true;
        }
        jobsReady.notify_all();
        for (auto& w : workers) w.join();
        workers.clear();
        for (auto& [id, c] : connections) close(c.fd);
        connections.clear();
        perAddress.clear();
    }

    void AcceptAll(SteadyClock::time_point now) {
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // A client that gave up before being accepted is no reason to stop; the next in
                // the queue is tried.
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if ((errno == EMFILE || errno == ENFILE) && !CloseLongestIdle("") && spareFd >= 0) {
                    // Out of descriptors with nothing idle: take the connection with the spare one
                    // and close it, so that it does not wake the loop for ever.
                    close(spareFd);
                    const int refused = accept(listenFd, nullptr, nullptr);
                    if (refused >= 0) close(refused);
                    spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
                    continue;
                }
                // Closing an idle connection above has freed a descriptor, so accept is tried
                // again.
                if (errno == EMFILE || errno == ENFILE) continue;
                // Usually EAGAIN: the queue is empty and epoll will report the next arrival.
                return;
            }
            Admit(fd, AddressText(address), std::max(now, SteadyClock::now()));
        }
    }

    void Admit(int fd, std::string address, SteadyClock::time_point now) {
        const bool addressFull = perAddress[address] >= settings.maxConnectionsPerAddress;
        // A full address may displace only its own idle connection, so one client's excess does
        // not push out others. At the overall limit the longest idle connection of any address
        // goes.
        if ((addressFull && !CloseLongestIdle(address)) ||
            (connections.size() >= settings.maxConnections && !CloseLongestIdle(""))) {
            const std::string busy = ErrorAnswerBytes(
                503, "busy",
                addressFull ? "too many connections from this address; retry later"
                            : "the service has too many connections; retry later",
                1);
            std::size_t sent = 0;
            SendSome(fd, busy, sent);
            close(fd);
            // The lookup at the top created an entry even for an unknown address; a refused one
            // must not leave a zero behind.
            if (perAddress[address] == 0) perAddress.erase(address);
            return;
        }
        int yes = 1;
        // Lets short answers leave at once instead of waiting for earlier data to be acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const std::uint64_t id = nextId++;
        Connection& c = connections[id];
        c.fd = fd;
        c.address = std::move(address);
        c.lastActive = now;
        ++perAddress[c.address];
        Watch(fd, id, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
    }

    // The connection of that address (any address for "") that has waited longest with no request
    // under way. False when there is none.
    bool CloseLongestIdle(const std::string& address) {
        auto oldest = connections.end();
        for (auto it = connections.begin(); it != connections.end(); ++it) {
            const Connection& c = it->second;
            // A connection with buffered bytes has a request under way, and one in Processing has
            // its descriptor in a worker's hands, so neither may be chosen.
            if (c.state != Connection::State::Reading || !c.in.empty()) continue;
            if (!address.empty() && c.address != address) continue;
            if (oldest == connections.end() || c.lastActive < oldest->second.lastActive) oldest = it;
        }
        if (oldest == connections.end()) return false;
        Close(oldest->first);
        return true;
    }

    // Destroys the Connection, so a reference to it is dead afterwards. Frame, StartWrite,
    // ContinueWrite and AfterAnswer can all end here; their callers must not touch the connection
    // once they return.
    void Close(std::uint64_t id) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        epoll_ctl(epollFd, EPOLL_CTL_DEL, it->second.fd, nullptr);
        close(it->second.fd);
        if (const auto a = perAddress.find(it->second.address); a != perAddress.end() && --a->second == 0)
            perAddress.erase(a);
        connections.erase(it);
    }

    void OnReady(std::uint64_t id, Connection& c, std::uint32_t events, SteadyClock::time_point now) {
        if (c.state == Connection::State::Writing) {
            // Errors and hang-ups go to the write as well: send then fails and the connection is
            // closed.
            if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) ContinueWrite(id, c, now);
            return;
        }
        if (c.state != Connection::State::Reading) return;
        // Caps what one connection can buffer. With limits of 100 and 900 bytes, reading stops at
        // 1001 and the rest stays in the socket.
        const std::size_t room = settings.limits.maxHeadBytes + settings.limits.maxBodyBytes + 1;
        char buffer[kReadChunk];
        while (c.in.size() < room) {
            const ssize_t n = recv(c.fd, buffer, std::min(sizeof buffer, room - c.in.size()), 0);
            if (n > 0) {
                // Must come before the append, while an empty buffer still shows that this is the
                // first byte.
                if (c.in.empty()) c.requestStart = now;
                c.in.append(buffer, static_cast<std::size_t>(n));
                c.lastActive = now;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            c.peerClosed = true;  // end of stream, or a failed connection
            break;
        }
        Frame(id, c, now);
    }

    void Frame(std::uint64_t id, Connection& c, SteadyClock::time_point now) {
        if (c.in.empty()) {
            if (c.peerClosed) Close(id);
            return;
        }
        // Skips parsing until the body is whole. With a request of 5000 bytes, reads that bring
        // the buffer to 2000 and 4000 return here.
        if (c.in.size() < c.awaiting) {  // the head is in, the body is not yet
            if (c.peerClosed) Close(id);
            return;
        }
        const HttpFrame frame = FrameRequest(c.in, settings.limits, c.searched);
        switch (frame.kind) {
            case HttpFrame::Kind::NeedMore:
                c.searched = frame.searchedBytes;
                c.awaiting = frame.requestBytes;
                if (c.peerClosed) {
                    Close(id);
                } else if (frame.expectsContinue && !c.continueSent) {
                    // Remembered so that the interim answer goes out once per request, however
                    // many reads the body takes.
                    c.continueSent = true;
                    std::size_t sent = 0;
                    SendSome(c.fd, std::string(kContinue), sent);
                }
                return;
            case HttpFrame::Kind::Refused:
                // Closes after the answer, since there is no known end of the refused request from
                // which to read the next one.
                StartWrite(id, c, ErrorAnswerBytes(frame.status, frame.errorKind, frame.message), true, now);
                return;
            case HttpFrame::Kind::Complete:
                break;
        }
        Job job{.id = id, .fd = c.fd, .request = c.in.substr(0, frame.requestBytes), .address = c.address};
        // The 100 Continue is this server's to send, so the library does not answer the header again.
        if (frame.expectLineBytes > 0) job.request.erase(frame.expectLineAt, frame.expectLineBytes);
        // Uses the size as received; the Expect line was cut from the job's copy only. What
        // remains is the start of the next request.
        c.in.erase(0, frame.requestBytes);
        c.searched = c.awaiting = 0;
        c.continueSent = false;
        // With a limit of 100, the 100th request is marked last. The processor is told, and the
        // worker asks for the close.
        job.last = ++c.served >= settings.maxRequestsPerConnection || c.peerClosed;
        c.state = Connection::State::Processing;
        // Stops input events while a worker has the request, so a client sending ahead neither
        // fills the buffer nor keeps waking the loop.
        Watch(c.fd, id, 0, EPOLL_CTL_MOD);
        {
            std::lock_guard lock(jobsMutex);
            jobs.push_back(std::move(job));
        }
        jobsReady.notify_one();
    }

    void StartWrite(std::uint64_t id, Connection& c, std::string bytes, bool closeAfter,
                    SteadyClock::time_point now) {
        c.out = std::move(bytes);
        c.outSent = 0;
        c.closeAfterWrite = closeAfter;
        c.writeStart = now;
        c.state = Connection::State::Writing;
        ContinueWrite(id, c, now);
    }

    void ContinueWrite(std::uint64_t id, Connection& c, SteadyClock::time_point now) {
        if (!SendSome(c.fd, c.out, c.outSent)) return Close(id);
        // Waits for room in the socket; OnReady then calls this again and outSent keeps the place.
        if (c.outSent < c.out.size()) return Watch(c.fd, id, EPOLLOUT, EPOLL_CTL_MOD);
        c.out.clear();
        AfterAnswer(id, c, now);
    }

    void AfterAnswer(std::uint64_t id, Connection& c, SteadyClock::time_point now) {
        if (c.closeAfterWrite) return Close(id);
        c.state = Connection::State::Reading;
        c.lastActive = now;
        c.requestStart = now;  // a request already buffered behind this one starts now
        // Comes before Frame, which may turn the events off again for a buffered request; the
        // other way round they would stay on during Processing.
        Watch(c.fd, id, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
        // Epoll reports only bytes still in the socket, so a request already read into the buffer
        // would otherwise wait for more input.
        if (!c.in.empty()) Frame(id, c, now);
    }

    void Completions(SteadyClock::time_point now) {
        std::vector<Done> finished;
        {
            std::lock_guard lock(doneMutex);
            // Swapping keeps the lock short, so workers can report while the answers are dealt
            // with.
            finished.swap(done);
        }
        for (Done& d : finished) {
            const auto it = connections.find(d.id);
            // Can be a report left from before a restart, whose id no longer exists.
            if (it == connections.end()) continue;
            Connection& c = it->second;
            if (d.failed) {
                Close(d.id);
            } else if (d.rest.empty()) {
                c.closeAfterWrite = d.close;
                AfterAnswer(d.id, c, now);
            } else {
                StartWrite(d.id, c, std::move(d.rest), d.close, now);
            }
        }
    }

    void Sweep(SteadyClock::time_point now) {
        // Ids are gathered first, because closing erases from the map being walked. Each
        // connection lands in one list at most, so the at() below finds its late ones still there.
        std::vector<std::uint64_t> idle, late, stuck;
        for (const auto& [id, c] : connections) {
            if (c.state == Connection::State::Reading && c.in.empty() &&
                now - c.lastActive >= settings.keepAliveTimeout)
                idle.push_back(id);
            else if (c.state == Connection::State::Reading && !c.in.empty() &&
                     now - c.requestStart >= settings.requestTimeout)
                late.push_back(id);
            else if (c.state == Connection::State::Writing && now - c.writeStart >= settings.requestTimeout)
                stuck.push_back(id);
        }
        for (const auto id : idle) Close(id);
        for (const auto id : stuck) Close(id);
        const auto seconds = std::chrono::duration<double>(settings.requestTimeout).count();
        for (const auto id : late) {
            char text[32];
            // %g drops needless zeros: 2.5 gives "2.5" and 10 gives "10".
            std::snprintf(text, sizeof text, "%g", seconds);
            StartWrite(id, connections.at(id),
                       ErrorAnswerBytes(408, "request_timeout",
                                        std::string("the request did not arrive whole within ") + text + " s"),
                       true, now);
        }
    }
};

EventHttpServer::EventHttpServer(EventHttpSettings settings, HttpProcessor processor)
    : impl_(new Impl(std::move(settings), std::move(processor))) {}

EventHttpServer::~EventHttpServer() {
    Stop();
}

void EventHttpServer::Start() {
    // A second Start while running does nothing. Open comes before the threads because they use
    // its descriptors, and if it throws no thread has been started.
    if (impl_->ioThread.joinable()) return;
    impl_->Open();
    impl_->stopping = false;
    impl_->workersStop = false;
    std::size_t workers = impl_->settings.workers;
    // hardware_concurrency may return 0 when the count is unknown; the result is then 4, as it is
    // for 2 cores, while 16 cores give 16.
    if (workers == 0) workers = std::max(4u, std::thread::hardware_concurrency());
    for (std::size_t i = 0; i < workers; ++i) impl_->workers.emplace_back([this] { impl_->Work(); });
    impl_->ioThread = std::thread([this] { impl_->Run(); });
}

void EventHttpServer::Stop() {
    if (!impl_->ioThread.joinable()) return;
    // The flag is set before the wake, so the loop sees it on waking. The descriptors are closed
    // only after the join, as both the loop and the workers use them until then.
    impl_->stopping = true;
    impl_->Wake();
    impl_->ioThread.join();
    impl_->CloseAll();
}

// Holds the bound port once Start has returned, and 0 before the first Start.
std::uint16_t EventHttpServer::Port() const {
    return impl_->port;
}

}  // namespace ta::services
