/*
 * Carries out HTTP requests on one libcurl multi handle that is driven from poll() and
 * finishAll(). Both ways of starting a request end in begin(), which sets up a curl easy handle,
 * ties it to a Transfer and keeps that in a map until curl reports it done. deliver() then takes
 * it out, turns the outcome into an HttpReply and runs the callback. A request that cannot even
 * begin is reported through the posted queue, so its callback also waits for a later delivery. The
 * map and the queue have no lock, so the calls belong on one thread.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/net/DeliverSafely.h"

namespace vs {

namespace {

// The flag is shared by every client; escapeSegment() comes through here too, as it can run before
// a client exists.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl holds raw pointers to this object and its error buffer, so it lives behind a unique_ptr and
// keeps its address when ownership moves. The easy handle must be cleaned up before the header
// list it uses is freed here.
struct Transfer {
    CURL* easy = nullptr;
    std::string body;
    size_t cap = 0;
    bool overCap = false;
    HttpClient::Done done;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ~Transfer() { curl_slist_free_all(headers); }
};

// With a cap of 10 and 8 bytes held, a piece of 2 is kept, while a piece of 3 sets overCap and
// ends the transfer. deliver() reads that flag to give a clearer reason than curl's write error.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Past the cap the transfer stops here: returning less than given aborts it.
    if (t->body.size() + n > t->cap) {
        t->overCap = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// The lower bound matters because curl does not read a timeout of 0 as "at once" but as its
// default or no limit. So 2.5 seconds becomes 2500 and 0 becomes 1.
long milliseconds(double seconds) { return static_cast<long>(std::clamp(seconds, 0.001, 3600.0) * 1000.0); }

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::vector<std::function<void()>> posted;

    // Takes the finished transfers off the handle, then runs their callbacks (which may start more).
    void deliver() {
        std::vector<std::pair<std::unique_ptr<Transfer>, HttpReply>> finished;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = transfers.find(msg->easy_handle);
            if (it == transfers.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers.erase(it);
            HttpReply reply;
            if (msg->data.result == CURLE_OK) {
                reply.completed = true;
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &reply.status);
                reply.body = std::move(t->body);
            } else if (t->overCap) {
                reply.error = "the reply is longer than " + std::to_string(t->cap) + " bytes";
            } else {
                // The buffer can stay empty on a failure; curl's general text for the result code
                // then fills in.
                reply.error = t->error[0] ? t->error : curl_easy_strerror(msg->data.result);
            }
            // Removing the handle invalidates msg, so its result has to be read above this line.
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            finished.emplace_back(std::move(t), std::move(reply));
        }
        std::vector<std::function<void()>> now;
        // Swapping leaves posted empty: a function that posts another has it run by the next
        // deliver() and cannot keep this loop going.
        now.swap(posted);
        for (auto& fn : now) deliverSafely(fn);
        // Named by hand: clang 14 cannot capture structured bindings in a lambda.
        for (auto& entry : finished) {
            auto& t = entry.first;
            auto& reply = entry.second;
            if (t->done) deliverSafely([&] { t->done(std::move(reply)); });
        }
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    globalInit();
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Comes first so that callbacks still run on a whole client. The loop releases handles left in
    // the map, and the multi handle goes last, after the easy ones are detached.
    finishAll();
    for (auto& [easy, t] : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(impl_->multi);
}

void HttpClient::start(const std::string& url, const HttpLimits& limits, Done done) {
    begin(url, nullptr, limits, std::move(done));
}

void HttpClient::startPost(const std::string& url, const std::string& body, const HttpLimits& limits, Done done) {
    begin(url, &body, limits, std::move(done));
}

void HttpClient::begin(const std::string& url, const std::string* body, const HttpLimits& limits, Done done) {
    auto t = std::make_unique<Transfer>();
    t->cap = limits.maxReplyBytes;
    t->done = std::move(done);
    CURL* easy = impl_->multi ? curl_easy_init() : nullptr;
    if (!easy) {
        // std::function needs a copyable callable; the shared_ptr lets the lambda be copied
        // without copying the caller's callback.
        auto failed = std::make_shared<Done>(std::move(t->done));
        post([failed] { (*failed)(HttpReply{false, 0, {}, "the request could not be created"}); });
        return;
    }
    t->easy = easy;
    bool secure = url.starts_with("https:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (body) {
        // Must be set before COPYPOSTFIELDS, which copies that many bytes at once. Zero bytes in
        // the body survive, and the caller's string may go after this call.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body->data());
        // "Expect:" off: a server that does not answer 100-continue would cost a second's wait.
        t->headers = curl_slist_append(t->headers, "Content-Type: text/plain");
        t->headers = curl_slist_append(t->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(limits.maxRedirects, 0)));
    // A redirect never downgrades https to http nor leaves for another scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(limits.connectSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(limits.totalSeconds));
    // Lets curl refuse a reply whose announced length is over the limit; onBody() still counts
    // those that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // the game's signals stay the game's
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        auto failed = std::make_shared<Done>(std::move(t->done));
        post([failed] { (*failed)(HttpReply{false, 0, {}, "the request could not be sent"}); });
        return;
    }
    impl_->transfers.emplace(easy, std::move(t));
}

void HttpClient::post(std::function<void()> fn) { impl_->posted.push_back(std::move(fn)); }

void HttpClient::poll() {
    if (impl_->transfers.empty() && impl_->posted.empty()) return;
    if (!impl_->transfers.empty()) {
        // One look at every socket at once (no waiting), and a full pass only when a socket is
        // ready or one of curl's timers is due: twenty quiet requests cost one system call.
        long dueInMs = -1;
        // 0 means a timer is due now, as it is for a transfer just added; -1 means no timer is
        // set.
        curl_multi_timeout(impl_->multi, &dueInMs);
        int ready = 0;
        if (dueInMs != 0) curl_multi_wait(impl_->multi, nullptr, 0, 0, &ready);
        int running = 0;
        if (dueInMs == 0 || ready > 0) curl_multi_perform(impl_->multi, &running);
    }
    impl_->deliver();
}

void HttpClient::finishAll() {
    // Callbacks may start or post more, so both are checked again after each delivery. The wait of
    // up to 50 ms ends early on socket activity and keeps the loop from spinning.
    while (!impl_->transfers.empty() || !impl_->posted.empty()) {
        int running = 0;
        curl_multi_perform(impl_->multi, &running);
        if (running > 0) curl_multi_poll(impl_->multi, nullptr, 0, 50, nullptr);
        impl_->deliver();
    }
}

size_t HttpClient::inFlight() const { return impl_->transfers.size(); }

std::string HttpClient::escapeSegment(std::string_view text) {
    globalInit();
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace vs
