#include "engine/web/WebRequest.h"

#include "engine/web/WebClient.h"

namespace ta {

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

AsyncResult<WebResponse> WebRequest::Send() {
    if (!sent_) {
        sent_ = true;
        App::Current().Get<WebClient>().Submit(shared_from_this());
    }
    return result_;
}

void WebRequest::Abort() {
    if (sent_ && !done_) App::Current().Get<WebClient>().Abort(shared_from_this());
}

}  // namespace ta
