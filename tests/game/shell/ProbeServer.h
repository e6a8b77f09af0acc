#pragma once
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shell_test {

// A connectivity endpoint on 127.0.0.1 that answers what the test sets, and can hold its answers
// back to stand for a slow network. It notes each request with the game time the test last gave it.
class ProbeServer {
public:
    ProbeServer() {
        server_.set_tcp_nodelay(true);
        server_.Get("/generate_204",
                    [this](const httplib::Request&, httplib::Response& res) { Answer(res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ProbeServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    ProbeServer(const ProbeServer&) = delete;
    ProbeServer& operator=(const ProbeServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/generate_204"; }

    void SetStatus(int status) { status_ = status; }
    // Answers wait from now until Release.
    void Hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }

    // The game time of the frame the test stepped last; set it after each frame.
    std::atomic<double> gameTime{0};

    int requests() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(arrivals_.size());
    }
    // The game time at which request i (from 0) came.
    double arrival(int i) const {
        std::lock_guard lock(mutex_);
        return arrivals_.at(i);
    }
    int answered() const { return answered_; }
    int mostAtOnce() const { return mostAtOnce_; }
    bool busy() const { return open_ > 0; }
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }

private:
    void Answer(httplib::Response& res) {
        int open = ++open_;
        for (int most = mostAtOnce_; open > most && !mostAtOnce_.compare_exchange_weak(most, open);) {
        }
        {
            std::unique_lock lock(mutex_);
            arrivals_.push_back(gameTime.load());
            released_.wait(lock, [this] { return !holding_ || stopping_; });
        }
        res.status = status_;
        if (status_ == 200) res.set_content("online", "text/plain");
        ++answered_;
        --open_;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> status_{204};
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    bool stopping_ = false;
    std::vector<double> arrivals_;
    std::atomic<int> answered_{0};
    std::atomic<int> open_{0};
    std::atomic<int> mostAtOnce_{0};
};

}  // namespace shell_test
