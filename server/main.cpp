// vaultspire-server [--db FILE] [--port N] [--bind ADDR] [--verify [--workers N]]: the score board
// the game reports to, and the workers that play submitted runs again before they are ranked.
#include <dirent.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/AssetsLocation.h"
#include "server/RateLimits.h"
#include "server/ReplayApi.h"
#include "server/Runs.h"
#include "server/ScoreServer.h"
#include "server/ScoreStore.h"
#include "server/ServerRoutes.h"
#include "server/ServerSettings.h"

// What a parent left open without close-on-exec (a lock it holds, a pipe it waits on) is closed
// before anything else: a server that outlives its parent must not keep that lock taken or that
// pipe open. The server needs only its standard input, output and error from outside.
static void closeInheritedDescriptors() {
    if (close_range(3, ~0U, 0) == 0) return;
    std::vector<int> inherited;  // an older kernel: the descriptors /proc lists
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(fds))
            if (int fd = std::atoi(e->d_name); fd > 2 && fd != dirfd(fds)) inherited.push_back(fd);
        closedir(fds);
    }
    for (int fd : inherited) close(fd);
}

int main(int argc, char** argv) {
    closeInheritedDescriptors();
    std::string db = "scores.sqlite";
    int port = 8080;
    std::string bind = "127.0.0.1";
    CLI::App app{"vaultspire-server: the Vaultspire score board"};
    app.add_option("--db", db, "SQLite file (default scores.sqlite), or a postgresql:// address");
    app.add_option("--port", port, "Port to listen on (default 8080; 0 picks a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--bind", bind, "Address to listen on (default 127.0.0.1)");
    bool verify = false;
    int workers = 1;
    app.add_flag("--verify", verify, "Run verify workers only (no HTTP): they take submitted runs from the store");
    app.add_option("--workers", workers, "Verify workers (default 1)")->check(CLI::Range(1, 256));
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "vaultspire-server: " << e.what() << std::endl;
        return 2;
    }

    // SIGTERM and Ctrl-C are waited for by this thread alone; every thread started below inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a client that hangs up mid-reply must not end the server
    // Every waiting client holds a descriptor: take all the system allows, not the shell's 1,024.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    vss::ServerSettings settings;
    if (std::string path = vss::serverSettingsPath(); !path.empty()) {
        std::string error;
        std::optional<vss::ServerSettings> loaded = vss::loadServerSettings(path, error);
        if (!loaded) {
            std::cerr << "vaultspire-server: " << error << std::endl;
            return 2;
        }
        settings = *loaded;
    }

    std::string assets = vs::findAssetsDir().string();
    auto stopRequested = [&stopSignals] {
        timespec none{0, 0};
        return sigtimedwait(&stopSignals, nullptr, &none) > 0;
    };
    if (verify) {
        try {
            return vss::runVerifyWorkers(db, workers, settings, assets, stopRequested);
        } catch (const vss::StoreError& e) {
            std::cerr << "vaultspire-server: " << e.what() << std::endl;
            return 1;
        }
    }
    // On SQLite the one server verifies too: its workers' supervisor is a process of its own,
    // started before any thread (a fork takes only the calling thread along).
    pid_t verifying = -1;
    int storeReady[2] = {-1, -1};  // the server writes a byte once its store is set up
    if (!vss::isPostgresAddress(db)) {
        pid_t parent = getpid();
        if (pipe(storeReady) != 0) storeReady[0] = storeReady[1] = -1;
        verifying = fork();
        if (verifying == 0) {
            // The supervisor stops (and its workers with it) when the server ends, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            // A new file is made by the server alone: SQLite refuses a second process switching
            // it to WAL at the same moment ("database is locked"), whatever its busy timeout.
            close(storeReady[1]);
            char ready = 0;
            if (storeReady[0] >= 0 && read(storeReady[0], &ready, 1) != 1) _exit(1);
            close(storeReady[0]);
            int code = 1;
            try {
                code = vss::runVerifyWorkers(db, workers, settings, assets, stopRequested);
            } catch (const vss::StoreError& e) {
                std::cerr << "vaultspire-server: " << e.what() << std::endl;
            }
            _exit(code);
        }
    }
    if (storeReady[0] >= 0) close(storeReady[0]);
    auto stopVerifying = [&verifying, &storeReady] {
        // The supervisor waits for the store's byte with SIGTERM blocked: closing ends its wait.
        if (storeReady[1] >= 0) close(storeReady[1]);
        storeReady[1] = -1;
        if (verifying > 0) {
            kill(verifying, SIGTERM);
            waitpid(verifying, nullptr, 0);
        }
    };

    // Bodies of 128 KiB and more get pages of their own, returned when the body is: a burst of
    // uploads leaves no high-water mark behind (the default threshold climbs after each one). Only
    // here, past the fork above: a verify worker would pay a page fault for every large buffer of
    // each run it plays, five times its time.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::unique_ptr<vss::ScoreStore> store;
    vss::ScoreServer server;
    try {
        store = vss::openStore(db);
        vss::addServerRoutes(server.router(), *store, settings);
        if (storeReady[1] >= 0 && write(storeReady[1], "1", 1) != 1)
            std::cerr << "vaultspire-server: the verify workers did not start" << std::endl;
    } catch (const vss::StoreError& e) {
        std::cerr << "vaultspire-server: " << e.what() << std::endl;
        stopVerifying();
        return 1;
    }
    std::string error;
    int bound = server.bind(bind, port, error);
    if (bound < 0) {
        std::cerr << "vaultspire-server: " << error << std::endl;
        stopVerifying();
        return 1;
    }
    std::cout << "listening on " << vss::listenAddress(bind, bound) << std::endl;

    std::thread serving([&] { server.run(); });
    // Shared replays past their days, rate events no window counts and decided runs past theirs go
    // at the start and every ten minutes after (with several servers on one database each sweeps;
    // a row goes once).
    std::mutex sweeping;
    std::condition_variable stopSweeping;
    bool stopped = false;
    std::thread sweeper([&] {
        std::unique_lock lock(sweeping);
        do {
            try {
                vss::expireSharedReplays(*store, settings, vss::unixNow());
                vss::forgetRateEvents(*store, vss::unixNow());
                vss::forgetOldRuns(*store, settings, vss::unixNow());
            } catch (const std::exception& e) {
                std::cerr << "vaultspire-server: dropping old rows: " << e.what() << std::endl;
            }
        } while (!stopSweeping.wait_for(lock, std::chrono::minutes(10), [&] { return stopped; }));
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    {
        std::lock_guard lock(sweeping);
        stopped = true;
    }
    stopSweeping.notify_all();
    sweeper.join();
    server.stop();
    serving.join();
    stopVerifying();
    std::cerr << "vaultspire-server: stopped" << std::endl;
    return 0;
}
