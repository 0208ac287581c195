/*
 * Finds the handler for a request by comparing its path, part by part, with the registered
 * patterns. dispatch cuts off the query, splits and decodes what is left, and hands the handler a
 * filled RouteRequest. Routes are tried in the order they were added, so the earlier of two that
 * fit wins. Nothing here locks the route list: add every route before other threads dispatch.
 */
#include "server/Router.h"

#include <nlohmann/json.hpp>

#include "server/ScoreRules.h"

namespace vss {

namespace {

// Empty parts are kept: "/a/" gives "a" and "", so it does not match the pattern "/a", and "/"
// gives one empty part.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 1;  // past the leading '/'
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A bare "{}" has no name to store a value under and counts as literal text.
bool isParam(const std::string& part) { return part.size() > 2 && part.front() == '{' && part.back() == '}'; }

// A query value: '+' is a space there, then %XX escapes.
std::optional<std::string> decodeQuery(std::string text) {
    // Done before unescaping, so an escaped plus, %2B, still comes out as '+'.
    for (char& c : text)
        if (c == '+') c = ' ';
    return decodeSegment(text);
}

}  // namespace

std::optional<std::string> RouteRequest::queryValue(const std::string& key) const {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

Reply errorReply(int status, const std::string& message) {
    return {status, nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Router& Router::add(std::string method, const std::string& pattern, Handler handler) {
    routes_.push_back({std::move(method), split(pattern), std::move(handler)});
    return *this;
}

Reply Router::dispatch(const std::string& method, const std::string& target, std::string body, std::string peer) const {
    size_t q = target.find('?');
    std::string path = target.substr(0, q);
    if (path.empty() || path.front() != '/') return errorReply(400, "bad request target");
    // Split while still escaped, so a %2F stays inside its part instead of adding another.
    std::vector<std::string> raw = split(path);

    RouteRequest request;
    request.method = method;
    request.body = std::move(body);
    request.peer = std::move(peer);
    if (q != std::string::npos) {
        std::string query = target.substr(q + 1);
        size_t start = 0;
        while (start <= query.size()) {
            size_t end = query.find('&', start);
            if (end == std::string::npos) end = query.size();
            std::string pair = query.substr(start, end - start);
            // Only the first '=' divides: "a=b=c" gives "a" the value "b=c", and a key without '='
            // gets an empty value.
            size_t eq = pair.find('=');
            std::optional<std::string> key = decodeQuery(pair.substr(0, eq));
            std::optional<std::string> value = decodeQuery(eq == std::string::npos ? "" : pair.substr(eq + 1));
            if (!key || !value) return errorReply(400, "broken %-escape in the query");
            if (!key->empty()) request.query.emplace(*key, *value);  // the first value of a key counts
            start = end + 1;
        }
    }

    // Tells a 405 from a 404: set once a pattern fits the path, whatever its method.
    bool pathKnown = false;
    for (const Route& route : routes_) {
        if (route.parts.size() != raw.size()) continue;
        std::map<std::string, std::string> params;
        bool match = true;
        for (size_t i = 0; i < raw.size() && match; ++i) {
            if (isParam(route.parts[i])) {
                std::optional<std::string> value = decodeSegment(raw[i]);
                if (!value) return errorReply(400, "broken %-escape in the path");
                params[route.parts[i].substr(1, route.parts[i].size() - 2)] = std::move(*value);
            } else {
                match = route.parts[i] == raw[i];
            }
        }
        if (!match) continue;
        pathKnown = true;
        // The search goes on, since the same path may be registered again under another method.
        if (route.method != method) continue;
        request.params = std::move(params);
        return route.handler(request);
    }
    return pathKnown ? errorReply(405, "method not allowed here") : errorReply(404, "no such address");
}

}  // namespace vss
