#include "services/client/ServicesHttp.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ta::services {
namespace {

constexpr const char* kAborted = "the request was aborted: the game is shutting down";

long Millis(double seconds) {
    return seconds > 0 ? static_cast<long>(seconds * 1000) : 0;
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Pending {
    HttpCall call;
    AsyncResult<HttpReply> result;
};

// One call on the wire; owns its easy handle and header list.
struct Transfer {
    explicit Transfer(Pending p) : pending(std::move(p)) {}
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Pending pending;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};

    bool Prepare() {
        easy = curl_easy_init();
        if (!easy) return false;
        const HttpCall& c = pending.call;
        curl_easy_setopt(easy, CURLOPT_URL, c.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Small JSON requests on a reused connection: Nagle plus delayed ACKs would add ~40 ms each.
        curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(c.connectTimeout));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(c.timeout));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        switch (c.method) {
            case HttpMethod::Get:
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
            case HttpMethod::Post:
            case HttpMethod::Put:
                if (c.method == HttpMethod::Put) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(c.body.size()));
                curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, c.body.c_str());
                break;
            case HttpMethod::Delete:
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        headers = curl_slist_append(headers, "Accept: application/json");
        headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip for a body
        if (!c.body.empty()) headers = curl_slist_append(headers, "Content-Type: application/json");
        if (!c.token.empty())
            headers = curl_slist_append(headers, ("Authorization: Bearer " + c.token).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        return true;
    }
};

}  // namespace

struct ServicesHttp::Worker {
    std::mutex mutex;
    std::vector<Pending> queued;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    std::thread thread;

    void Run() {
        for (;;) {
            std::vector<Pending> incoming;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                incoming.swap(queued);
            }
            for (auto& p : incoming) Begin(std::move(p));
            int running = 0;
            curl_multi_perform(multi, &running);
            CollectFinished();
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, transfer] : active) {
            curl_multi_remove_handle(multi, easy);
            transfer->pending.result.Resolve(HttpReply{0, {}, kAborted});
        }
        active.clear();
        std::vector<Pending> never;
        {
            std::lock_guard lock(mutex);
            never.swap(queued);
        }
        for (auto& p : never) p.result.Resolve(HttpReply{0, {}, kAborted});
    }

    void Begin(Pending p) {
        auto transfer = std::make_unique<Transfer>(std::move(p));
        if (!transfer->Prepare() || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            transfer->pending.result.Resolve(HttpReply{0, {}, "cannot start an HTTP request"});
            return;
        }
        CURL* easy = transfer->easy;
        active.emplace(easy, std::move(transfer));
    }

    void CollectFinished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = active.find(msg->easy_handle);
            if (it == active.end()) continue;
            Transfer& t = *it->second;
            HttpReply reply;
            if (msg->data.result == CURLE_OK) {
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reply.status);
                reply.body = std::move(t.body);
            } else {
                reply.error = t.error[0] ? t.error : curl_easy_strerror(msg->data.result);
            }
            curl_multi_remove_handle(multi, t.easy);
            AsyncResult<HttpReply> result = t.pending.result;
            active.erase(it);
            result.Resolve(std::move(reply));
        }
    }
};

ServicesHttp::ServicesHttp(App&) : worker_(std::make_unique<Worker>()) {
    // Counted by libcurl (thread-safe since 7.84), so each App's worker takes and gives back its share.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_->multi = curl_multi_init();
    worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
}

ServicesHttp::~ServicesHttp() {
    Stop();
    curl_multi_cleanup(worker_->multi);
    curl_global_cleanup();
}

void ServicesHttp::Stop() {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    curl_multi_wakeup(worker_->multi);
    if (worker_->thread.joinable()) worker_->thread.join();
}

AsyncResult<HttpReply> ServicesHttp::Send(HttpCall call) {
    Pending p{std::move(call), {}};
    AsyncResult<HttpReply> result = p.result;
    {
        std::lock_guard lock(worker_->mutex);
        if (worker_->stopping) {
            result.Resolve(HttpReply{0, {}, kAborted});
            return result;
        }
        worker_->queued.push_back(std::move(p));
    }
    curl_multi_wakeup(worker_->multi);
    return result;
}

std::string EscapePathSegment(const std::string& segment) {
    char* escaped = curl_easy_escape(nullptr, segment.data(), static_cast<int>(segment.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace ta::services
