// A raw socket server on a free loopback port that misbehaves in one chosen way, for the score
// client's tests and benchmarks.
#pragma once
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vs::test {

// Listens on loopback and gives each connection the one kind of bad answer chosen at construction.
// The constructor binds the socket, reads back its port for base() and starts a thread; that
// thread accepts a connection, reads from it once and finishes answer() before it accepts another,
// so clients are served one at a time. The destructor raises the stop flag, waits for the thread
// and only then closes the sockets, since the thread uses them until it ends.
enum class Misbehaviour { NeverAnswers, SlowForever, EndlessBody, TenMegabytes, MalformedJson, WrongTypes, RedirectLoop, Reset };

class HostileServer {
public:
    explicit HostileServer(Misbehaviour how) : how_(how) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one; getsockname below finds out which.
        addr.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 64);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because serve() uses the listening socket at once.
        thread_ = std::thread([this] { serve(); });
    }
    ~HostileServer() {
        // The flag has to be set before the join, or the thread would never leave its loop. After
        // the join nobody else touches clients_, so it needs no lock.
        stop_ = true;
        thread_.join();
        for (int c : clients_) close(c);
        close(listener_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // Waits at most 20 ms at a time, so the stop flag is looked at even when no client
            // comes.
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            clients_.push_back(c);
            answer(c);
        }
    }
    // MSG_NOSIGNAL turns a write to a connection the client has closed into an error; otherwise
    // SIGPIPE could end the whole test program.
    void send(int c, const std::string& s) { ::send(c, s.data(), s.size(), MSG_NOSIGNAL); }
    void answer(int c) {
        char buffer[4096];
        (void)!recv(c, buffer, sizeof buffer, 0);  // the request; its content does not matter
        const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        switch (how_) {
            case Misbehaviour::NeverAnswers: break;  // holds the connection open and says nothing
            case Misbehaviour::SlowForever:
                // Promises 1,000,000 bytes and then sends one every 100 ms, which would take over
                // 27 hours: data keeps arriving, but the answer is not complete in any useful
                // time.
                send(c, ok + "Content-Length: 1000000\r\n\r\n[");
                while (!stop_) {
                    send(c, " ");
                    usleep(100'000);
                }
                break;
            case Misbehaviour::EndlessBody: {
                // No Content-Length, so only closing the connection could end this body.
                send(c, ok + "\r\n[");
                std::string chunk(64 * 1024, ' ');
                while (!stop_) {
                    pollfd p{c, POLLOUT, 0};
                    if (poll(&p, 1, 20) > 0 && ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
                }
                break;
            }
            case Misbehaviour::TenMegabytes: {
                std::string body = "[";
                while (body.size() < 10 * 1024 * 1024) body += "{\"id\":1,\"name\":\"filler\",\"score\":1},";
                // Turns the last comma into the closing bracket: the JSON is valid and only its
                // size is unreasonable.
                body.back() = ']';
                send(c, ok + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
                break;
            }
            // The length sent matches the cut-off text, so the HTTP answer is complete and only
            // the JSON parser can object.
            case Misbehaviour::MalformedJson: reply(c, ok, "[{\"id\":1,\"name\":\"Ada\","); break;
            case Misbehaviour::WrongTypes: reply(c, ok, "[{\"id\":\"one\",\"name\":7,\"score\":true}]"); break;
            case Misbehaviour::RedirectLoop:
                // Points back at this same server, which answers the next request with the same
                // redirect.
                send(c, "HTTP/1.1 302 Found\r\nLocation: " + base() +
                            "/vaultspire-php/public/scores?limit=10\r\nContent-Length: 0\r\n\r\n");
                break;
            case Misbehaviour::Reset: {
                linger hard{1, 0};  // closing now sends a reset, not a goodbye
                setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                close(c);
                // Already closed here, so it leaves the list; the destructor would otherwise close
                // a number that may by then belong to another socket.
                clients_.pop_back();
                break;
            }
        }
    }
    void reply(int c, const std::string& head, const std::string& body) {
        send(c, head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    Misbehaviour how_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> clients_;
    std::thread thread_;
};

}  // namespace vs::test
