// The built vaultspire-server as a child process of a bench: on a free port, stopped with SIGTERM.
// VAULTSPIRE_BENCH_SERVER names another build of it (an older one, to compare against).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace vs::bench {

class ServerProcess {
public:
    // Starts the server with `--port 0` and these arguments; throws when it does not come up.
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& base() const { return base_; }  // "http://127.0.0.1:PORT"
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The process's resident memory now, in bytes (0 when it cannot be read).
    size_t residentBytes() const { return residentBytesOf(pid_); }
    // Any process's (a server's verify workers, say).
    static size_t residentBytesOf(pid_t pid);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string base_;
};

}  // namespace vs::bench
