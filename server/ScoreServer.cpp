#include "server/ScoreServer.h"

#include <httplib.h>

#include "server/ShareRules.h"

namespace vss {

namespace {
constexpr size_t kMaxBody = kMaxRequestBytes;  // no route reads more; a bigger body is refused unread
}

ScoreServer::ScoreServer() : http_(std::make_unique<httplib::Server>()) {
    http_->set_payload_max_length(kMaxBody);
    http_->set_read_timeout(5, 0);   // a client that stops sending frees its thread
    http_->set_write_timeout(5, 0);
    http_->set_keep_alive_timeout(1);
    http_->set_keep_alive_max_count(100);
    http_->set_tcp_nodelay(true);  // a reply's head and body go out at once, not after a delayed ACK  // an idle connection held open also holds up a stop
    // Routing on the raw target keeps an escaped '/' inside a name: the decoded path loses it.
    auto answer = [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply = router_.dispatch(req.method, req.target, req.body);
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
        // The board is public: the game's web page, served from another address, may read it.
        res.set_header("Access-Control-Allow-Origin", "*");
    };
    // The body is read after this hook: a POST waits for its handler below, which has it.
    http_->set_pre_routing_handler([answer](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
        answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    http_->Post(".*", answer);
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::bind(const std::string& address, int port, std::string& error) {
    int bound = -1;
    if (port == 0) {
        bound = http_->bind_to_any_port(address);
    } else if (http_->bind_to_port(address, port)) {
        bound = port;
    }
    if (bound < 0) error = "cannot listen on " + listenAddress(address, port) + " (address in use or not ours)";
    return bound;
}

void ScoreServer::run() { http_->listen_after_bind(); }

void ScoreServer::stop() { http_->stop(); }

std::string listenAddress(const std::string& address, int port) {
    bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace vss
