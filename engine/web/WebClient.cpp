/*
 * Carries HTTP calls from any thread to one worker thread and reports each outcome through its
 * callback. Submit and Abort queue work under the mutex and wake the worker. Run swaps the queues
 * out, begins and aborts transfers, lets libcurl make progress and collects what finished;
 * `active` is touched by the worker alone and so needs no lock. Stop sets the flag, wakes the
 * worker and joins it, and the worker completes what is left with an error before it ends.
 */
#include "engine/web/WebClient.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>
#include <unordered_map>

namespace ta {

namespace {
std::once_flag gCurlInit;  // libcurl's global set-up is per process, not per App

// Cuts to whole milliseconds: 1.5 s gives 1500; zero and negative values give 0.
long Millis(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000) : 0; }

// libcurl may deliver a body in several pieces, so each is appended; returning any other count
// than the one received would fail the transfer.
size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

struct Pending {
    WebClient::Id id = 0;
    HttpCall call;
    std::function<void(HttpReply)> done;
};

// One transfer on the wire; owns its easy handle and header list.
struct Transfer {
    explicit Transfer(Pending p) : pending(std::move(p)) {}
    // The easy handle goes first, since it still refers to the header list. It must have left the
    // multi handle by then, which Finish sees to.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Pending pending;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl holds the addresses of `body` and `error` from Prepare on, so a Transfer must stay
    // where it is; it is not copyable and lives behind a unique_ptr.
    std::string body;
    char error[CURL_ERROR_SIZE] = {};

    bool Prepare() {
        easy = curl_easy_init();
        if (!easy) return false;
        const HttpCall& c = pending.call;
        curl_easy_setopt(easy, CURLOPT_URL, c.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Without this libcurl may use signals for time-outs, which does not work in a process
        // with several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        if (c.noDelay) curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
        if (c.connectTimeout > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(c.connectTimeout));
        if (c.timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(c.timeout));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        switch (c.method) {
            case HttpMethod::Get:
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
            case HttpMethod::Post:
            case HttpMethod::Put:
                // The post fields below already make this a POST; only the verb is replaced for a
                // PUT.
                if (c.method == HttpMethod::Put) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
                // The size must be set before the copy, which takes that many bytes; otherwise a
                // body would be cut at its first zero byte.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(c.body.size()));
                curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, c.body.c_str());
                break;
            case HttpMethod::Delete:
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        for (const auto& h : c.headers) headers = curl_slist_append(headers, h.c_str());
        if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        return true;
    }
};

HttpReply Failed(std::string why) { return HttpReply{0, {}, std::move(why)}; }
}  // namespace

struct WebClient::Impl {
    std::mutex mutex;
    std::vector<Pending> incoming;
    std::vector<Id> aborts;
    bool stopping = false;
    Id lastId = 0;
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    std::thread worker;

    void Run() {
        for (;;) {
            std::vector<Pending> add;
            std::vector<Id> abort;
            bool stop;
            {
                // Swapping keeps the lock short, and no callback runs under it, so a completion
                // may call Submit or Abort without deadlock.
                std::lock_guard lock(mutex);
                add.swap(incoming);
                abort.swap(aborts);
                stop = stopping;
            }
            for (auto& p : add) Begin(std::move(p));
            // Aborts come after the additions, so a call submitted and aborted within one pass is
            // found. An id that has already completed matches nothing and is ignored.
            for (Id id : abort) {
                for (auto it = active.begin(); it != active.end(); ++it) {
                    if (it->second->pending.id == id) {
                        Finish(it, Failed(kAborted));
                        break;
                    }
                }
            }
            // Transfers begun in this last pass are in `active` too, so the loop below completes
            // them. Submit refuses new calls by now, so that loop runs out.
            if (stop) break;
            int running = 0;
            curl_multi_perform(multi, &running);
            CollectFinished();
            // Sleeps for at most a second. A wakeup sent before the poll starts is remembered and
            // makes it return at once, so no queued work is missed.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        while (!active.empty()) Finish(active.begin(), Failed(kAborted));
        std::vector<Pending> never;
        {
            std::lock_guard lock(mutex);
            never.swap(incoming);
        }
        for (auto& p : never) p.done(Failed(kAborted));
    }

    void Begin(Pending p) {
        auto transfer = std::make_unique<Transfer>(std::move(p));
        // A transfer that fails here never entered `active`, so its callback is called directly
        // and not through Finish.
        if (!transfer->Prepare() || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            transfer->pending.done(Failed("cannot start an HTTP request"));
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
            // Any HTTP answer counts, so a 404 arrives with status 404, its body and an empty
            // error.
            if (msg->data.result == CURLE_OK) {
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &reply.status);
                reply.body = std::move(t.body);
            } else {
                reply.error = t.error[0] ? t.error : curl_easy_strerror(msg->data.result);
            }
            // `msg` must not be read after this, as removing the handle invalidates it.
            Finish(it, std::move(reply));
        }
    }

    // The completion runs after the transfer is gone, so it may submit again.
    void Finish(std::unordered_map<CURL*, std::unique_ptr<Transfer>>::iterator it, HttpReply reply) {
        // The handle must leave the multi handle before the erase frees it, and the callback is
        // moved out because the erase destroys its owner.
        curl_multi_remove_handle(multi, it->first);
        auto done = std::move(it->second->pending.done);
        active.erase(it);
        done(std::move(reply));
    }
};

WebClient::WebClient(App&) : impl_(std::make_unique<Impl>()) {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The multi handle must exist before the worker starts to use it.
    impl_->multi = curl_multi_init();
    impl_->worker = std::thread([this] { impl_->Run(); });
}

WebClient::~WebClient() {
    // Joins the worker before its multi handle is freed; after an earlier OnShutdown the joinable
    // check makes this a harmless repeat.
    Stop();
    curl_multi_cleanup(impl_->multi);
}

void WebClient::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    if (impl_->worker.joinable()) impl_->worker.join();
}

WebClient::Id WebClient::Submit(HttpCall call, std::function<void(HttpReply)> done) {
    Id id;
    {
        std::lock_guard lock(impl_->mutex);
        id = ++impl_->lastId;
        if (!impl_->stopping) {
            impl_->incoming.push_back(Pending{id, std::move(call), std::move(done)});
            // A moved-from std::function may still hold something, so it is emptied by hand; a
            // callback left after the lock means the call was refused.
            done = nullptr;
        }
    }
    if (done) {
        // Runs on the caller's thread, before Submit returns, and outside the lock.
        done(Failed(kAborted));
        return id;
    }
    curl_multi_wakeup(impl_->multi);
    return id;
}

void WebClient::Abort(Id id) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->aborts.push_back(id);
    }
    curl_multi_wakeup(impl_->multi);
}

}  // namespace ta
