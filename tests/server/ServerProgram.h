// The built vaultspire-server as a child process: started with arguments, its first line read,
// stopped with SIGTERM.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vss::test {

class ServerProgram {
public:
    // Runs the program in `dir` with these arguments; firstLine() then waits for its first line.
    ServerProgram(const std::string& dir, const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return;
        const pid_t test = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test killed mid-way (a timeout, a crash) takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != test) _exit(127);
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            // Its log, for a test that fails to show (see log()).
            int err = open(logPath(dir).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, 2);
            if (chdir(dir.c_str()) != 0) _exit(127);
            std::vector<char*> argv{const_cast<char*>(VS_SERVER_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VS_SERVER_BINARY, argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~ServerProgram() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    // The first line on standard output, waiting up to 10 s; "" if none came.
    std::string firstLine() {
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }
    // Exit code after SIGTERM (or after it ended by itself), -1 when it died of a signal or hung.
    int stop() {
        if (!exited_) kill(pid_, SIGTERM);
        return wait();
    }
    pid_t pid() const { return pid_; }
    // What the programs started in `dir` wrote on standard error.
    static std::string log(const std::string& dir) {
        std::ifstream in(logPath(dir));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int wait() {
        int status = 0;
        for (int i = 0; i < 100 && !exited_; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            usleep(50'000);
        }
        return exited_ ? code_ : -1;
    }

private:
    static std::string logPath(const std::string& dir) { return dir + "/vaultspire-server.log"; }
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    int code_ = -1;
};

// The process id in a verify worker's name ("worker-PID@HOST"), -1 for another name.
inline pid_t workerPid(const std::string& name) {
    if (!name.starts_with("worker-")) return -1;
    return static_cast<pid_t>(std::atol(name.c_str() + 7));
}

// The parent of a process, from /proc; -1 when it is gone.
inline pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // "PID (COMMAND) STATE PPID ...": the command may hold spaces, so count from its ')'.
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

}  // namespace vss::test
