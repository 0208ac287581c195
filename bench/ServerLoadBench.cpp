// The score server under hostile and heavy load, through the built program and raw sockets:
// good requests while 3,000 clients hold connections idle or trickle their heads, its memory
// across floods of headers, and a save's wait when 1,000 connections save at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/Bench.h"
#include "bench/ServerProcess.h"

namespace vs::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// A TCP connection to the server from a loopback address of our choosing: the attackers come
// from 127.0.0.2 and up, so the server's limit per address is met by them and not by the probes.
int connectFrom(const std::string& source, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Bytes of a whole response at the front of `got` (head and Content-Length body), or 0.
size_t responseLength(const std::string& got) {
    size_t head = got.find("\r\n\r\n");
    if (head == std::string::npos) return 0;
    size_t at = got.find("Content-Length: ");
    if (at == std::string::npos || at > head) at = got.find("content-length: ");
    size_t body = at == std::string::npos || at > head ? 0 : std::stoul(got.substr(at + 16));
    return got.size() >= head + 4 + body ? head + 4 + body : 0;
}

// Milliseconds for one good board read on a fresh connection, or a negative number when no
// whole reply came within the time a player would wait.
double probe(int port) {
    auto start = Clock::now();
    int fd = connectFrom("127.0.0.1", port);
    if (fd < 0) return -1;
    sendAll(fd, "GET /vaultspire-php/public/scores HTTP/1.1\r\nHost: bench\r\n\r\n");
    std::string got;
    char chunk[4096];
    while (msSince(start) < 3000 && responseLength(got) == 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        got.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return responseLength(got) > 0 && got.starts_with("HTTP/1.1 200") ? msSince(start) : -1;
}

struct Probes {
    double p99 = 0;
    int answered = 0, asked = 0;
};

Probes probes(int port, int count) {
    std::vector<double> times;
    Probes out;
    out.asked = count;
    for (int i = 0; i < count; ++i) {
        double t = probe(port);
        if (t >= 0) times.push_back(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out.answered = static_cast<int>(times.size());
    std::sort(times.begin(), times.end());
    // An unanswered probe counts as the whole wait.
    if (out.answered < count)
        out.p99 = 3000;
    else if (!times.empty())
        out.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    return out;
}

void raiseDescriptorLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

struct ScratchDb {
    fs::path file = fs::temp_directory_path() / ("vs_bench_load_" + std::to_string(::getpid()) + ".sqlite");
    ScratchDb() { clean(); }
    ~ScratchDb() { clean(); }
    void clean() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    }
};

std::string source(int index) { return "127.0.0." + std::to_string(2 + index / 1000); }

Ratio slowClientsRatio(bool quick) {
    ScratchDb db;
    ServerProcess server({"--db", db.file.string()});
    const int count = quick ? 30 : 100;
    Probes idle = probes(server.port(), count);

    // 1,500 connections that send nothing and 1,500 that trickle a head a byte at a time.
    constexpr int kSlow = 3000;
    std::vector<int> fds;
    for (int i = 0; i < kSlow; ++i) {
        int fd = connectFrom(source(i), server.port());
        if (fd < 0) continue;
        fcntl(fd, F_SETFL, O_NONBLOCK);
        if (i % 2 == 1) send(fd, "GET /vaultspire-php/public/scores HTTP/1.1\r\nX-Slow: ", 51, MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (size_t i = 1; i < fds.size(); i += 2) send(fds[i], "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));  // every connection accepted and waiting
    Probes loaded = probes(server.port(), count);
    done = true;
    trickle.join();
    for (int fd : fds) close(fd);

    Ratio r{"good request, 3,000 idle+trickling clients / none", loaded.p99, idle.p99, 10.0, {}};
    char note[200];
    std::snprintf(note, sizeof note, "p99; %d of %d answered under load (goal: every one within 100 ms), %zu held",
                  loaded.answered, loaded.asked, fds.size());
    r.note = note;
    r.unit = "ms";
    return r;
}

Ratio headerFloodRatio(bool quick) {
    ScratchDb db;
    ServerProcess server({"--db", db.file.string()});
    for (int i = 0; i < 20; ++i) probe(server.port());  // warm: the store open, a thread or two used
    size_t before = server.residentBytes();
    std::atomic<size_t> peak{before};
    std::atomic<bool> done{false};
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), server.residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Four requests, each with 8 million headers (48 MB), sent until the server stops reading.
    const size_t kHeaders = quick ? 2'000'000 : 8'000'000;
    std::vector<std::thread> floods;
    for (int i = 0; i < 4; ++i)
        floods.emplace_back([&, i] {
            int fd = connectFrom(source(i), server.port());
            if (fd < 0) return;
            sendAll(fd, "GET /vaultspire-php/public/scores HTTP/1.1\r\nHost: bench\r\n");
            std::string block;
            for (int k = 0; k < 10'000; ++k) block += "X: y\r\n";
            auto start = Clock::now();
            for (size_t sent = 0; sent < kHeaders && msSince(start) < 20'000; sent += 10'000)
                if (!sendAll(fd, block)) break;
            sendAll(fd, "\r\n");
            close(fd);
        });
    for (std::thread& t : floods) t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the server closes what is left
    done = true;
    watch.join();
    size_t after = server.residentBytes();
    Ratio r{"server memory after 4 floods of 8M headers / before", after / 1048576.0, before / 1048576.0, 1.25, {}};
    char note[160];
    std::snprintf(note, sizeof note, "peak %.1f MiB during the floods", peak / 1048576.0);
    r.note = note;
    r.unit = "MiB";
    return r;
}

// One save on each of `fds` at the same moment; each one's wait for its whole reply, in ms.
std::vector<double> savesAtOnce(const std::vector<int>& fds, int round) {
    std::vector<std::string> got(fds.size());
    std::vector<double> waits(fds.size(), -1);
    auto start = Clock::now();
    for (size_t i = 0; i < fds.size(); ++i)
        sendAll(fds[i], "GET /vaultspire-php/public/scores/load" + std::to_string(i) + "/" +
                            std::to_string(round * 10 + 1 + static_cast<int>(i % 7)) + " HTTP/1.1\r\nHost: bench\r\n\r\n");
    size_t left = fds.size();
    std::vector<pollfd> polls(fds.size());
    char chunk[4096];
    while (left > 0 && msSince(start) < 30'000) {
        for (size_t i = 0; i < fds.size(); ++i) polls[i] = {waits[i] < 0 ? fds[i] : -1, POLLIN, 0};
        if (poll(polls.data(), polls.size(), 100) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = recv(fds[i], chunk, sizeof chunk, 0);
            if (n > 0) got[i].append(chunk, static_cast<size_t>(n));
            if (n <= 0 || responseLength(got[i]) > 0) {
                waits[i] = n > 0 ? msSince(start) : 30'000;
                --left;
            }
        }
    }
    for (double& w : waits)
        if (w < 0) w = 30'000;
    return waits;
}

Ratio thousandSavesRatio(bool quick) {
    ScratchDb db;
    ServerProcess server({"--db", db.file.string()});
    constexpr int kConnections = 1000;
    // The baseline: the same thousand saves, one after another on one connection.
    int one = -1;
    auto serialStart = Clock::now();
    for (int i = 0, tries = 0; i < kConnections; ++tries) {
        if (tries > 2 * kConnections) throw std::runtime_error("score server: saves keep failing");
        if (one < 0) one = connectFrom("127.0.0.1", server.port());
        if (one < 0) throw std::runtime_error("score server: cannot connect");
        sendAll(one, "GET /vaultspire-php/public/scores/serial" + std::to_string(i) + "/" + std::to_string(1 + i % 7) +
                         " HTTP/1.1\r\nHost: bench\r\n\r\n");
        std::string got;
        char chunk[4096];
        ssize_t n = 1;
        while (responseLength(got) == 0 && (n = recv(one, chunk, sizeof chunk, 0)) > 0) got.append(chunk, static_cast<size_t>(n));
        if (responseLength(got) == 0) {  // a server may close a kept-alive connection: open another
            close(one);
            one = -1;
            continue;
        }
        ++i;
    }
    double serial = msSince(serialStart);
    close(one);

    std::vector<int> fds;
    for (int i = 0; i < kConnections; ++i) {
        int fd = connectFrom("127.0.0.5", server.port());
        if (fd >= 0) fds.push_back(fd);
    }
    std::vector<double> waits;
    for (int round = 0; round < (quick ? 2 : 5); ++round) {
        std::vector<double> w = savesAtOnce(fds, round);
        waits.insert(waits.end(), w.begin(), w.end());
    }
    for (int fd : fds) close(fd);
    std::sort(waits.begin(), waits.end());
    double p99 = waits.empty() ? 0 : waits[waits.size() * 99 / 100];
    Ratio r{"save p99, 1,000 connections at once / 1,000 in a row", p99, serial, 1.5, {}};
    char note[160];
    std::snprintf(note, sizeof note, "goal: p99 <= 250 ms; %zu connections", fds.size());
    r.note = note;
    r.unit = "ms";
    return r;
}

}  // namespace

std::vector<Ratio> serverLoadRatios(bool quick) {
    raiseDescriptorLimit();
    return {slowClientsRatio(quick), headerFloodRatio(quick), thousandSavesRatio(quick)};
}

}  // namespace vs::bench
