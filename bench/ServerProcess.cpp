/*
 * Runs a server program as a child process and measures resident memory. The constructor returns
 * only once the child has printed its address on its standard output, which a pipe carries back;
 * the destructor ends the child and waits for it. The memory reading works on any process id
 * through /proc.
 */
#include "bench/ServerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "app/AssetsLocation.h"

extern char** environ;

namespace vs::bench {

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
    const char* other = std::getenv("VAULTSPIRE_BENCH_SERVER");
    // Else the server installed beside this program, or the one on the PATH.
    std::string binary = other && *other ? other : siblingProgram("vaultspire-server");
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("score server: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all{binary, "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers reach into the strings of `all`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, the read below would never see end of file if the
    // child died silently.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("score server: cannot start " + binary);
    }
    FILE* in = fdopen(out[0], "r");
    char line[200] = {};
    if (!in || !std::fgets(line, sizeof line, in)) throw std::runtime_error("score server: no first line");
    std::fclose(in);
    std::string text = line;
    if (!text.starts_with("listening on ")) throw std::runtime_error("score server: said '" + text + "'");
    base_ = text.substr(13, text.find_last_not_of("\r\n") - 12);
    port_ = std::atoi(base_.substr(base_.rfind(':') + 1).c_str());
}

ServerProcess::~ServerProcess() {
    kill(pid_, SIGTERM);
    // Blocks until the child has exited, and reaps it so no zombie stays.
    waitpid(pid_, nullptr, 0);
}

size_t ServerProcess::residentBytesOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace vs::bench
