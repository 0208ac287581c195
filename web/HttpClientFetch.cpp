// The engine's HTTP client in a web page: the browser's fetch (through emscripten's fetch API)
// carries the GETs and POSTs that libcurl carries on the desktop, behind the same HttpClient interface.
// Browser rules differ: redirects are the browser's to follow, a server on another origin must
// allow the page (CORS), and a page cannot wait, so finishAll() delivers what has arrived.
#include "engine/net/HttpClient.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/DeliverSafely.h"

namespace vs {

namespace {

// Where the browser's answers wait for the next poll(); it outlives a client that goes first.
struct Inbox {
    bool open = true;
    size_t inFlight = 0;
    std::vector<std::pair<HttpClient::Done, HttpReply>> finished;
};

struct Pending {
    std::shared_ptr<Inbox> inbox;
    size_t cap = 0;
    HttpClient::Done done;
    std::string body;  // a POST's body stays until the fetch ends
};

// Text, not JSON: a page may send it to another origin without a preflight the server would refuse.
const char* const kPostHeaders[] = {"Content-Type", "text/plain", nullptr};

// Both outcomes land here: the browser calls a reply with a 4xx or 5xx status an error too.
void onFetchEnd(emscripten_fetch_t* fetch) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(fetch->userData));
    HttpReply reply;
    if (fetch->status == 0) {
        // The browser says no more than this (its status text here is not about the network).
        reply.error = "the server could not be reached, did not answer in time, or refused the page (CORS)";
    } else if (fetch->numBytes > pending->cap) {
        reply.error = "the reply is longer than " + std::to_string(pending->cap) + " bytes";
    } else {
        reply.completed = true;
        reply.status = fetch->status;
        reply.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    Inbox& inbox = *pending->inbox;
    --inbox.inFlight;
    if (inbox.open) inbox.finished.emplace_back(std::move(pending->done), std::move(reply));
}

unsigned milliseconds(double seconds) { return static_cast<unsigned>(std::clamp(seconds, 0.001, 3600.0) * 1000.0); }

}  // namespace

struct HttpClient::Impl {
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::vector<std::function<void()>> posted;

    void deliver() {
        std::vector<std::function<void()>> now;
        now.swap(posted);
        std::vector<std::pair<Done, HttpReply>> arrived;
        arrived.swap(inbox->finished);
        for (auto& fn : now) deliverSafely(fn);
        for (auto& answer : arrived)
            if (answer.first) deliverSafely([&answer] { answer.first(std::move(answer.second)); });
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    finishAll();
    impl_->inbox->open = false;  // what arrives later is dropped
}

void HttpClient::start(const std::string& url, const HttpLimits& limits, Done done) {
    begin(url, nullptr, limits, std::move(done));
}

void HttpClient::startPost(const std::string& url, const std::string& body, const HttpLimits& limits, Done done) {
    begin(url, &body, limits, std::move(done));
}

void HttpClient::begin(const std::string& url, const std::string* body, const HttpLimits& limits, Done done) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        auto failed = std::make_shared<Done>(std::move(done));
        post([failed] { (*failed)(HttpReply{false, 0, {}, "only http and https addresses are fetched"}); });
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    auto* pending = new Pending{impl_->inbox, limits.maxReplyBytes, std::move(done), body ? *body : std::string()};
    std::strcpy(attr.requestMethod, body ? "POST" : "GET");
    if (body) {
        attr.requestHeaders = kPostHeaders;
        attr.requestData = pending->body.data();
        attr.requestDataSize = pending->body.size();
    }
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = milliseconds(limits.totalSeconds);
    attr.userData = pending;
    attr.onsuccess = onFetchEnd;
    attr.onerror = onFetchEnd;
    ++impl_->inbox->inFlight;
    emscripten_fetch(&attr, url.c_str());
}

void HttpClient::post(std::function<void()> fn) { impl_->posted.push_back(std::move(fn)); }

void HttpClient::poll() { impl_->deliver(); }

void HttpClient::finishAll() { impl_->deliver(); }

size_t HttpClient::inFlight() const { return impl_->inbox->inFlight; }

std::string HttpClient::escapeSegment(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
            c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace vs
