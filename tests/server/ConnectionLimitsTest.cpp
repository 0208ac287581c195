// What slow, idle and hostile connections get from the server, over raw sockets: each meets a
// limit and a one-line JSON refusal or a close, and none of them holds up a good request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/ScoreApi.h"
#include "server/ScoreRules.h"
#include "server/ScoreServer.h"
#include "server/SqliteStore.h"
#include "tests/support/TempDir.h"

namespace vss::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A client socket that sends what a test says and reads what comes back.
class RawClient {
public:
    // A successful connect means that the system finished the handshake, which it can do before
    // the server accepts, so connected() alone does not show that a connection is being served.
    explicit RawClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    // Destroying the client is how a test ends a connection from its own side, as clearing a
    // vector of them does.
    ~RawClient() { close(fd_); }
    // A copy would hold the same descriptor, and the second destructor would close it again,
    // perhaps after the number had gone to another socket.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed its side and stopped reading.
    bool send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // The system may take fewer bytes than offered, hence the loop. Without MSG_NOSIGNAL,
            // writing to a connection the server has closed would raise SIGPIPE and end the whole
            // test process.
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Closes the writing half alone: the server reads end of input, while its reply can still be
    // received here.
    void finishSending() { shutdown(fd_, SHUT_WR); }
    // Everything until the server closes, or what came within `wait`.
    std::string receive(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::string got;
        auto until = std::chrono::steady_clock::now() + wait;
        char chunk[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            // Waiting in slices of 20 ms brings the loop back to its deadline check even when
            // nothing arrives.
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as the server ending the connection. Running out of time leaves closedByServer_
            // false, which is how a test tells a silent server from one that hung up.
            if (n <= 0) {
                closedByServer_ = true;
                break;
            }
            got.append(chunk, static_cast<size_t>(n));
        }
        return got;
    }
    bool closedByServer() const { return closedByServer_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closedByServer_ = false;
};

struct RawReply {
    // Stays 0 when the response has no readable HTTP/1.1 status line, so a missing reply fails any
    // status comparison.
    int status = 0;
    std::string body;
};

RawReply parse(const std::string& response) {
    RawReply r;
    // "HTTP/1.1 " is nine characters, so the three digits of the status start at index 9:
    // "HTTP/1.1 431 ..." gives 431.
    if (response.size() > 12 && response.starts_with("HTTP/1.1 ")) r.status = std::stoi(response.substr(9, 3));
    size_t split = response.find("\r\n\r\n");
    // The body is whatever follows the blank line, taken as it came; Content-Length is not
    // consulted.
    if (split != std::string::npos) r.body = response.substr(split + 4);
    return r;
}

class ConnectionLimitsTest : public ::testing::Test {
protected:
    // Call this first in a test, since the port and the store exist only afterwards. Port 0 lets
    // the system choose a free port, and bind comes before the thread starts, so clients can
    // connect as soon as this returns. If bind fails, the assertion leaves before the thread
    // exists, and TearDown then has nothing to stop.
    void start(ServerLimits limits) {
        store_ = std::make_unique<SqliteStore>((dir_ / "scores.sqlite").string());
        server_ = std::make_unique<ScoreServer>(limits);
        addScoreRoutes(server_->router(), *store_);
        std::string error;
        port_ = server_->bind("127.0.0.1", 0, error);
        ASSERT_GT(port_, 0) << error;
        serving_ = std::thread([this] { server_->run(); });
    }
    // The order matters: stop makes run() return so that join can finish, and the server goes
    // before the store because its routes were given a reference to that store.
    void TearDown() override {
        if (serving_.joinable()) {
            server_->stop();
            serving_.join();
        }
        server_.reset();
        store_.reset();
    }
    // A good request on a connection of its own, as the game makes it.
    int goodRequest() {
        httplib::Client c("127.0.0.1", port_);
        // A server held up by other connections shows as status 0 after five seconds instead of
        // hanging the test.
        c.set_read_timeout(5, 0);
        auto r = c.Get("/vaultspire-php/public/scores");
        return r ? r->status : 0;
    }

    int port_ = 0;
    std::unique_ptr<SqliteStore> store_;

private:
    vs::test::TempDir dir_{"connections"};
    std::unique_ptr<ScoreServer> server_;
    // Must be joined before the fixture is destroyed, because destroying a joinable std::thread
    // terminates the process.
    std::thread serving_;
};

TEST_F(ConnectionLimitsTest, IdleAndTricklingClientsDoNotHoldUpAGoodOne) {
    start({});
    // Far more than the server has threads: each sends part of a head and then waits, or nothing.
    std::vector<std::unique_ptr<RawClient>> slow;
    // The vector keeps all 200 connections open to the end of the test. The even ones send a head
    // without its closing blank line and the odd ones send nothing, a hundred of each.
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawClient>(port_));
        ASSERT_TRUE(slow.back()->connected());
        if (i % 2 == 0) slow.back()->send("GET /vaultspire-php/public/scores HTTP/1.1\r\nHost: x\r\nX-Slow: ");
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(goodRequest(), 200);
    // Steps by two to reach the clients that began a head, and lengthens the unfinished X-Slow
    // value by one byte.
    for (int i = 0; i < 200; i += 2) slow[i]->send("a");  // still trickling
    EXPECT_EQ(goodRequest(), 200);
}

TEST_F(ConnectionLimitsTest, AHeadThatTakesTooLongIsClosedAndAnAddressHasAConnectionLimit) {
    ServerLimits limits;
    // The loop below sends a line every 100 ms for about 500 ms. No gap comes near 300 ms, so a
    // timer restarted by each arrival would not fire; the deadline has to run over the head as a
    // whole.
    limits.headDeadline = std::chrono::milliseconds(300);
    limits.maxConnectionsPerAddress = 3;
    start(limits);
    RawClient trickler(port_);
    trickler.send("GET /vaultspire-php/public/scores HTTP/1.1\r\n");
    for (int i = 0; i < 5; ++i) {
        // The result is ignored because the server may already have closed by the later rounds.
        trickler.send("X-Slow: a\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // closedByServer() changes only inside receive(), so the test has to read before it can ask.
    trickler.receive(std::chrono::seconds(3));
    EXPECT_TRUE(trickler.closedByServer()) << "a head trickled past its deadline is closed, however steady";

    std::vector<std::unique_ptr<RawClient>> held;
    // These three fill the address's limit, and all clients here share the loopback address.
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawClient>(port_));
    RawClient fourth(port_);
    fourth.receive(std::chrono::seconds(2));
    EXPECT_TRUE(fourth.closedByServer()) << "past the address's limit a connection is closed at once";
    held.clear();
    // Gives the server time to notice the closed sockets; the good request comes from the same
    // address and needs one of their places.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(goodRequest(), 200) << "closed connections give their places back";
}

TEST_F(ConnectionLimitsTest, OversizedOrBrokenRequestsGetABoundedOneLineJsonRefusal) {
    start({});
    std::string hugeHead = "GET /vaultspire-php/public/scores HTTP/1.1\r\nHost: x\r\n";
    // The 20,000 lines come to about 389 KB of head.
    for (int i = 0; i < 20'000; ++i) hugeHead += "X-Flood-" + std::to_string(i) + ": yes\r\n";
    hugeHead += "\r\n";
    // 8 KB is 8192 bytes, so this body is 808 over.
    const std::string formBody(9000, 'a');
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The third case announces 99,999,999 bytes and sends none of them, so the refusal has to come
    // from the header alone: a server waiting for the body would leave the client without a reply.
    const std::vector<Case> cases = {
        {"20,000 headers", hugeHead, 431},
        {"a form body over 8 KB",
         "POST /vaultspire-php/public/replays HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " +
             std::to_string(formBody.size()) + "\r\n\r\n" + formBody,
         413},
        {"a body past every route's limit",
         "POST /vaultspire-php/public/replays HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n", 413},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        RawClient client(port_);
        // The server may refuse and close before it has read the whole request, so a failed send
        // is no failure here; the reply decides.
        client.send(c.request);
        std::string response = client.receive();
        RawReply reply = parse(response);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << response.substr(0, 200);
        // Keeps the refusal from growing with the request, for example by echoing it.
        EXPECT_LT(response.size(), 1024u) << c.what;
        // With exceptions off, a body that is not JSON parses to a discarded value, and
        // is_object() is asked first so that the lookup runs on objects only.
        json body = json::parse(reply.body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body["error"].is_string()) << c.what << ": " << reply.body;
        EXPECT_EQ(reply.body.find('\n'), std::string::npos) << c.what;
        EXPECT_TRUE(client.closedByServer()) << c.what;
    }
    EXPECT_EQ(goodRequest(), 200);
}

TEST_F(ConnectionLimitsTest, AClientThatHalfClosesAfterSendingStillGetsItsReply) {
    start({});
    RawClient client(port_);
    // This address saves a score: the name and the number are in the path.
    client.send("GET /vaultspire-php/public/scores/Ada/42 HTTP/1.1\r\nHost: x\r\n\r\n");
    client.finishSending();
    RawReply reply = parse(client.receive());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(json::parse(reply.body, nullptr, false)["score"], 42) << reply.body;
    // A score saved by its address lands on the tower's claims board, which is why that board is
    // read here. The store is asked directly, so the claim is seen to be kept and not merely
    // answered.
    EXPECT_EQ(store_->top(claimsBoard("tower"), 10).size(), 1u) << "and the claim is kept";
}

}  // namespace
}  // namespace vss::test
