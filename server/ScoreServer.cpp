/*
 * Runs an HTTP server on one io_context shared by a few threads. An accepted socket that passes
 * the connection limits becomes a Connection, which loops through readHead, onHead, readBody,
 * answer and send until the client or a limit ends it. The handlers hold shared pointers to their
 * Connection, so it lives as long as an operation is pending and gives back its counts when
 * destroyed. Limits, counters and the stopping flag sit in State, which connections reach by plain
 * pointer and which must outlive them. Call bind() before run(); stop() makes run() return.
 */
#include "server/ScoreServer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/ShareRules.h"

namespace vss {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// Shared by the accept loop, the connections and stop(). The two connection counts change together
// under countMutex; the other counters are atomics, read without it.
struct ScoreServer::State {
    explicit State(ServerLimits l, Router& r) : limits(l), router(r) {}
    ServerLimits limits;
    Router& router;
    std::atomic<bool> stopping{false};

    // Open connections, in all and per client address: past a limit a new one is closed at once.
    std::mutex countMutex;
    size_t connections = 0;
    std::unordered_map<std::string, size_t> perAddress;
    // Requests read and not yet answered: stop() waits for them.
    std::atomic<int> busy{0};
    // Sum of the reservations made in onHead(), by declared length or by limit, not of the bytes
    // that have actually arrived.
    std::atomic<size_t> bodyBytesInFlight{0};

    // Each true result must be matched by one release() with the same address; ~Connection does
    // that.
    bool admit(const std::string& address) {
        std::lock_guard lock(countMutex);
        // The lookup inserts a zero count for a new address, so a refusal has to erase it again,
        // or refused addresses would pile up in the map.
        size_t& mine = perAddress[address];
        if (connections >= limits.maxConnections || mine >= limits.maxConnectionsPerAddress) {
            if (mine == 0) perAddress.erase(address);
            return false;
        }
        ++connections;
        ++mine;
        return true;
    }
    void release(const std::string& address) {
        std::lock_guard lock(countMutex);
        --connections;
        // Erasing at zero keeps the map no larger than the number of addresses now connected.
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    }

    // Last, so it goes first: the connections its pending work holds still find the counts above.
    // The acceptor is closed and dropped before it (see ~ScoreServer).
    std::optional<tcp::acceptor> acceptor;
    asio::io_context io;
};

namespace {

using State = ScoreServer::State;

// The prefix is 33 characters long, so cutting there drops parameters such as "; charset=utf-8"
// and bounds the copy; the comparison ignores case.
bool isFormEncoded(beast::string_view contentType) {
    std::string lower(contentType.substr(0, 33));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.starts_with("application/x-www-form-urlencoded");
}

// One client connection: read a head (bounded in size and time), then a body (bounded too),
// answer through the router, and go round again while the client keeps the connection alive.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Expects admit() to have counted this address already. The 8 KiB beyond the head limit leaves
    // room for body bytes that arrive along with the head.
    Connection(tcp::socket socket, State* state, std::string address)
        : stream_(std::move(socket)),
          state_(state),
          address_(std::move(address)),
          buffer_(state_->limits.maxHeadBytes + 8 * 1024) {}
    ~Connection() {
        releaseBody();
        state_->release(address_);
    }

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object.
    void start() { readHead(); }

private:
    void readHead() {
        if (state_->stopping) return close();
        // A parser serves one message, so each round needs a new one. buffer_ is kept: it may
        // already hold the start of the client's next request.
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(state_->limits.maxHeadBytes));
        parser_->body_limit(state_->limits.maxBodyBytes);
        stream_.expires_after(state_->limits.headDeadline);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](ErrorCode ec, size_t) { self->onHead(ec); });
    }

    void onHead(ErrorCode ec) {
        if (ec == http::error::header_limit)
            return refuse(431, "the request's head is longer than " + std::to_string(state_->limits.maxHeadBytes) + " bytes");
        // The client left, went silent past the deadline or was cut off, so there is nobody to
        // answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
            return close();
        if (ec == http::error::buffer_overflow)
            return refuse(431, "the request's head is longer than " + std::to_string(state_->limits.maxHeadBytes) + " bytes");
        if (ec == http::error::body_limit)
            return refuse(413, "the body is longer than " + std::to_string(state_->limits.maxBodyBytes) + " bytes");
        if (ec) return refuse(400, "the request is not well-formed HTTP/1.1");
        // From here stop() waits for this request, its body upload included, until
        // doneAnswering().
        state_->busy++;
        busy_ = true;

        auto& request = parser_->get();
        size_t limit = state_->limits.maxBodyBytes;
        if (isFormEncoded(request[http::field::content_type])) limit = state_->limits.maxFormBodyBytes;
        parser_->body_limit(limit);
        bodyLimit_ = limit;
        if (parser_->is_done()) return answer();

        boost::optional<uint64_t> length = parser_->content_length();
        // While the head was parsed the general body limit applied; a form-encoded body may have a
        // smaller one, so the declared length is compared again.
        if (length && *length > limit) return refuse(413, "the body is longer than " + std::to_string(limit) + " bytes");
        // Every body being received takes room from one budget: a flood of slow uploads waits its turn.
        bodyReserved_ = length ? static_cast<size_t>(*length) : limit;
        // Reserving first and checking after keeps two threads from both taking the last room:
        // each sees the total before its own addition, and the one that overshoots gives its share
        // back. A chunked form body declares no length and reserves its full limit, 8192 bytes by
        // default.
        size_t before = state_->bodyBytesInFlight.fetch_add(bodyReserved_);
        if (before + bodyReserved_ > state_->limits.maxBodyBytesInFlight) {
            releaseBody();
            return refuse(503, "the server is receiving too many bodies at once: try again shortly", true);
        }
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, request.version());
            // The handler captures go because the response must stay alive until the write ends.
            // The body is read only after that, so the two steps never overlap.
            http::async_write(stream_, *go, [self = shared_from_this(), go](ErrorCode e, size_t) {
                if (e) return self->close();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody() {
        stream_.expires_after(state_->limits.bodyDeadline);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](ErrorCode ec, size_t) {
            // Given back first, whether the read worked or failed, so the budget covers bodies
            // only while they are being received.
            self->releaseBody();
            if (ec == http::error::body_limit)
                return self->refuse(413, "the body is longer than " + std::to_string(self->bodyLimit_) + " bytes");
            if (ec) return self->close();
            self->answer();
        });
    }

    void answer() {
        http::request<http::string_body> request = parser_->release();
        parser_.reset();
        // Runs the route on this io thread and moves the body out of the request; only the
        // request's head is used afterwards.
        Reply reply = state_->router.dispatch(std::string(request.method_string()), std::string(request.target()),
                                              std::move(request.body()), address_);
        // Read after the dispatch, so a stop() that came during the route already ends the
        // connection with this reply.
        keepAlive_ = request.keep_alive() && !state_->stopping;
        send(reply, request.version());
    }

    // A refusal ends the connection: what follows a broken request cannot be trusted.
    void refuse(int status, const std::string& message, bool retryLater = false) {
        // A refusal for a bad head comes before onHead() counted the request; counting it here
        // makes stop() wait for this reply too.
        if (!busy_) {
            state_->busy++;
            busy_ = true;
        }
        keepAlive_ = false;
        Reply reply = errorReply(status, message);
        if (retryLater) reply.headers.emplace_back("Retry-After", "1");
        // Version 11 means HTTP/1.1, fixed here because a broken head may have given no version.
        send(reply, 11);
    }

    void send(const Reply& reply, unsigned version) {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(version);
        response->result(static_cast<unsigned>(reply.status));
        response->set(http::field::content_type, reply.contentType);
        // The board is public: the game's web page, served from another address, may read it.
        response->set(http::field::access_control_allow_origin, "*");
        // Set after the defaults, so a route's header replaces a default of the same name.
        for (const auto& [name, value] : reply.headers) response->set(name, value);
        response->body() = reply.body;
        response->keep_alive(keepAlive_);
        // Derives Content-Length from the body, so it has to follow the body and version.
        response->prepare_payload();
        stream_.expires_after(state_->limits.bodyDeadline);
        http::async_write(stream_, *response, [self = shared_from_this(), response](ErrorCode ec, size_t) {
            self->doneAnswering();
            if (ec) return self->close();
            if (!self->keepAlive_) return self->closeGently();
            self->readHead();
        });
    }

    void doneAnswering() {
        // The flag makes a second call harmless: close() calls this again after a failed write,
        // and busy must drop once per request.
        if (busy_) {
            busy_ = false;
            state_->busy--;
        }
    }

    void releaseBody() {
        if (bodyReserved_ > 0) {
            state_->bodyBytesInFlight -= bodyReserved_;
            bodyReserved_ = 0;
        }
    }

    void close() {
        doneAnswering();
        ErrorCode ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    // After a reply that ends the connection: what the client still sends is read and dropped
    // for a moment, so the close does not reset the connection before the client has the reply.
    void closeGently() {
        ErrorCode ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once and not renewed by the drain loop, so a client that keeps sending still gets
        // one second in total.
        stream_.expires_after(std::chrono::seconds(1));
        drainUntilClosed();
    }
    void drainUntilClosed() {
        stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](ErrorCode ec, size_t) {
            if (ec) return self->close();
            self->drainUntilClosed();
        });
    }

    beast::tcp_stream stream_;
    State* state_;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    size_t bodyReserved_ = 0;
    size_t bodyLimit_ = 0;
    std::array<char, 4096> drain_{};
    bool keepAlive_ = false;
    bool busy_ = false;
};

void accept(State* state) {
    // The new socket gets a strand of its own: one connection's handlers never run at the same
    // time, so its fields need no lock, while different connections run in parallel.
    state->acceptor->async_accept(asio::make_strand(state->io), [state](ErrorCode ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || state->stopping) return;
        if (!ec) {
            ErrorCode peerError;
            tcp::endpoint peer = socket.remote_endpoint(peerError);
            std::string address = peerError ? std::string() : peer.address().to_string();
            // A socket that is not admitted is closed when this handler returns and destroys it.
            if (!peerError && state->admit(address)) {
                ErrorCode ignored;
                socket.set_option(tcp::no_delay(true), ignored);  // a reply's head and body go out at once
                std::make_shared<Connection>(std::move(socket), state, std::move(address))->start();
            }
        } else if (ec == asio::error::no_descriptors) {
            // Out of file descriptors: wait a moment instead of spinning on the failing accept.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        accept(state);
    });
}

}  // namespace

// State keeps a reference to router_, which is declared before state_ and therefore built earlier
// and destroyed later.
ScoreServer::ScoreServer(ServerLimits limits) : state_(std::make_unique<State>(limits, router_)) {
    if (state_->limits.maxBodyBytes == 0) state_->limits.maxBodyBytes = kMaxRequestBytes;
}

// run() must have returned by now, since nothing here joins its threads. The acceptor is
// registered with the io_context and has to go before it.
ScoreServer::~ScoreServer() {
    stop();
    state_->acceptor.reset();
    state_.reset();  // the io_context goes first, and with it every connection still open
}

int ScoreServer::bind(const std::string& address, int port, std::string& error) {
    ErrorCode ec;
    asio::ip::address ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "cannot listen on '" + address + "': not an IP address";
        return -1;
    }
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    tcp::acceptor acceptor(state_->io);
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server bind again while connections of the previous one linger in the
    // system.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + listenAddress(address, port) + " (address in use or not ours)";
        return -1;
    }
    // Asks the socket itself, since port 0 lets the system choose.
    int bound = acceptor.local_endpoint().port();
    state_->acceptor.emplace(std::move(acceptor));
    return bound;
}

void ScoreServer::run() {
    if (!state_->acceptor) return;
    accept(state_.get());
    unsigned threads = state_->limits.threads;
    // One core, or an unknown count of 0, gives 2 threads; 16 cores give 8. The loop below starts
    // at 1 because the calling thread serves as well.
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<std::thread> others;
    for (unsigned i = 1; i < threads; ++i) others.emplace_back([this] { state_->io.run(); });
    state_->io.run();
    for (std::thread& t : others) t.join();
}

void ScoreServer::stop() {
    // The first call does the work; later ones, such as the destructor's, return at once without
    // waiting.
    if (state_->stopping.exchange(true)) return;
    // Posted so that the acceptor is closed on an io thread. That aborts the pending accept, and
    // the accept loop ends.
    asio::post(state_->io, [state = state_.get()] {
        ErrorCode ignored;
        if (state->acceptor) state->acceptor->close(ignored);
    });
    // Requests already read get their replies; connections waiting for a head are simply closed.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (state_->busy > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Makes run() return on all threads even with operations pending; requests unanswered after
    // five seconds are cut off.
    state_->io.stop();
}

std::string listenAddress(const std::string& address, int port) {
    bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

}  // namespace vss
