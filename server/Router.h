#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vss {

// A request as a route sees it: path parts already unescaped, by the names in the route.
struct RouteRequest {
    std::string method;
    std::map<std::string, std::string> params;  // "{name}" parts of the route
    std::map<std::string, std::string> query;   // first value of each key, unescaped
    std::string body;
    std::string peer;  // the client's IP address, as the connection shows it
    std::optional<std::string> queryValue(const std::string& key) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;  // beyond the content type
};

// A reply with a one-line JSON error: {"error":"..."}.
Reply errorReply(int status, const std::string& message);

// Routes by method and path pattern, "/a/{x}/b": one "{x}" matches one whole path segment,
// so an escaped "/" inside a name never splits it. New endpoints are one add() each.
class Router {
public:
    using Handler = std::function<Reply(const RouteRequest&)>;
    Router& add(std::string method, const std::string& pattern, Handler handler);
    // target is the raw request target ("/path?query") exactly as the client sent it.
    Reply dispatch(const std::string& method, const std::string& target, std::string body, std::string peer = {}) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> parts;  // "{x}" or a literal segment
        Handler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace vss
