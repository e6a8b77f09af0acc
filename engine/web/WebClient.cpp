#include "engine/web/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>

#include "engine/core/App.h"
#include "engine/web/WebRequest.h"

namespace ta {

namespace {
std::once_flag gCurlInit;  // libcurl's global set-up is per process, not per App

const char* ReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}
}  // namespace

struct WebClient::Impl {
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        std::string body;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    std::weak_ptr<MainThreadQueue> queue;
    std::mutex mutex;
    std::vector<std::shared_ptr<WebRequest>> incoming;
    std::vector<std::shared_ptr<WebRequest>> aborts;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread worker;

    void Run() {
        std::map<CURL*, std::unique_ptr<Transfer>> active;
        while (true) {
            std::vector<std::shared_ptr<WebRequest>> add, abort;
            bool stop;
            {
                std::lock_guard lock(mutex);
                add.swap(incoming);
                abort.swap(aborts);
                stop = stopping;
            }
            for (auto& r : add) Begin(active, r);
            for (auto& r : abort) {
                for (auto it = active.begin(); it != active.end(); ++it) {
                    if (it->second->request == r) {
                        Finish(*it->second, WebResponse{false, 0, "Request aborted", {}});
                        curl_multi_remove_handle(multi, it->first);
                        curl_easy_cleanup(it->first);
                        active.erase(it);
                        break;
                    }
                }
            }
            if (stop) break;
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                Transfer& t = *it->second;
                WebResponse resp;
                long status = 0;
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
                resp.status = status;
                resp.body = std::move(t.body);
                if (msg->data.result != CURLE_OK) {
                    resp.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(msg->data.result);
                } else if (status >= 400) {
                    resp.error = "HTTP/1.1 " + std::to_string(status);
                    if (const char* reason = ReasonPhrase(status); *reason) resp.error += std::string(" ") + reason;
                } else {
                    resp.success = true;
                }
                Finish(t, std::move(resp));
                curl_multi_remove_handle(multi, t.easy);
                curl_easy_cleanup(t.easy);
                active.erase(it);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, t] : active) {
            Finish(*t, WebResponse{false, 0, "Request aborted", {}});
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        std::vector<std::shared_ptr<WebRequest>> never;
        {
            std::lock_guard lock(mutex);
            never.swap(incoming);
        }
        for (auto& r : never) {
            Transfer t;
            t.request = r;
            Finish(t, WebResponse{false, 0, "Request aborted", {}});
        }
    }

    void Begin(std::map<CURL*, std::unique_ptr<Transfer>>& active, const std::shared_ptr<WebRequest>& r) {
        auto t = std::make_unique<Transfer>();
        t->request = r;
        t->easy = curl_easy_init();
        curl_easy_setopt(t->easy, CURLOPT_URL, r->url().c_str());
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, &t->body);
        curl_easy_setopt(t->easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
        if (r->timeoutSeconds > 0)
            curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r->timeoutSeconds * 1000));
        curl_multi_add_handle(multi, t->easy);
        CURL* key = t->easy;
        active[key] = std::move(t);
    }

    void Finish(Transfer& t, WebResponse resp) {
        auto request = t.request;
        auto q = queue.lock();
        if (!q) {
            request->result_.Resolve(std::move(resp));
            return;
        }
        // The result lands on the main thread, before any continuation that waits on it.
        q->Post([request, resp]() mutable {
            request->response_ = resp;
            request->done_ = true;
            request->result_.Resolve(std::move(resp));
        });
    }
};

WebClient::WebClient(App& app) : impl_(std::make_unique<Impl>()) {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->queue = app.mainQueue();
    impl_->multi = curl_multi_init();
    impl_->worker = std::thread([this] { impl_->Run(); });
}

WebClient::~WebClient() { Stop(); }

void WebClient::Stop() {
    if (!impl_->worker.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->worker.join();
    curl_multi_cleanup(impl_->multi);
    impl_->multi = nullptr;
}

void WebClient::Submit(std::shared_ptr<WebRequest> request) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) return;
        impl_->incoming.push_back(std::move(request));
    }
    curl_multi_wakeup(impl_->multi);
}

void WebClient::Abort(const std::shared_ptr<WebRequest>& request) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->aborts.push_back(request);
    }
    curl_multi_wakeup(impl_->multi);
}

}  // namespace ta
