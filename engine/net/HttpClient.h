#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Module.h"

namespace vs {

// How long and how much one request may take; a server that breaks them costs the game nothing.
struct HttpLimits {
    double connectSeconds = 5;       // to open the connection
    double totalSeconds = 10;        // for the whole request, reply included
    size_t maxReplyBytes = 1 << 20;  // a longer reply is cut off and counts as failed
    int maxRedirects = 0;            // followed only to the same scheme
};

struct HttpReply {
    bool completed = false;  // a whole reply arrived (any status)
    long status = 0;         // HTTP status when completed
    std::string body;
    std::string error;  // why it did not complete (refused, timed out, too long, reset...)
};

// HTTP GETs (and POSTs) carried out beside the game: start() returns at once; as an engine module it is
// polled once per frame, which moves every transfer on without waiting and delivers the finished
// ones. Callbacks run on the main thread inside poll(), never inside start(). When the engine
// ends, what is still under way is finished first, each request up to its own time limit, so a
// score sent just before quitting still arrives.
class HttpClient : public Module {
public:
    using Done = std::function<void(HttpReply)>;
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void start(const std::string& url, const HttpLimits& limits, Done done);
    // A POST of this body as text/plain (which a web page may send to another address without
    // asking first); otherwise as start().
    void startPost(const std::string& url, const std::string& body, const HttpLimits& limits, Done done);
    // Runs fn at the next poll(): an answer known at once still arrives later, like any other.
    void post(std::function<void()> fn);
    // Never blocks: advances the transfers and delivers what has finished.
    void poll();
    void frame() override { poll(); }
    // Blocks until every transfer has finished or hit its own time limit (at program end).
    void finishAll();
    size_t inFlight() const;

    // Text as one path segment: everything outside A-Z a-z 0-9 - . _ ~ as %XX of its UTF-8 bytes.
    static std::string escapeSegment(std::string_view text);

private:
    void begin(const std::string& url, const std::string* body, const HttpLimits& limits, Done done);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vs
