// The command line: reads the arguments, then hands over to the window or the headless runner.
#include <random>
#include <string>

#include <CLI/CLI.hpp>

#include "app/AppError.h"
#include "app/ReplayPlayer.h"
#include "app/Runner.h"
#include "app/Window.h"
#ifndef __EMSCRIPTEN__
#include "bench/Bench.h"  // a web page has no command line to run the benchmarks from
#endif
#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"

namespace {

// Binds one command's options straight to the fields of `start`, so `start` must outlive the
// parse. `seed` is handed back because the field alone can't tell a seed typed by the player from
// the default; the option's count() can.
void addStartOptions(CLI::App& cmd, vs::StartOptions& start, CLI::Option*& seed, const char* dataDirText) {
    cmd.add_option("--scene", start.scene, "Scene file to open (default: assets/scenes/gameplay.json)");
    cmd.add_option("--data-dir", start.dataDir, dataDirText);
    seed = cmd.add_option("--seed", start.seed, "Seed of the game's random numbers");
    cmd.add_option("--daily", start.daily,
                   "Play that day's climb, the same tower for everyone: YYYY-MM-DD or today (whatever --seed says)");
    cmd.add_option("--ghost", start.ghost,
                   "Race the ghost of this replay (a file, or its address) when it was recorded on the same tower");
    cmd.add_flag("--verbose", start.verbose, "Also print developer detail on standard error");
}

int runCommandLine(int argc, char** argv) {
    CLI::App app{"Vaultspire: a knight climbs an endless tower by firing his gun downward."};
    // At most one subcommand, and none is fine: a bare `vaultspire` falls through to the window at
    // the end.
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", std::string("vaultspire ") + VS_VERSION);

    vs::StartOptions playStart;
    CLI::Option* playSeed = nullptr;
    CLI::Option* topSeed = nullptr;
    const char* playDataDir = "Folder for settings.json and replays (default: SDL's pref path)";
    // The top level and `play` fill the same playStart, so `vaultspire --seed 5` and `vaultspire
    // play --seed 5` start alike. Each still has its own seed option, since a count belongs to one
    // option.
    addStartOptions(app, playStart, topSeed, playDataDir);
    CLI::App* play = app.add_subcommand("play", "Open the game window (the default)");
    addStartOptions(*play, playStart, playSeed, playDataDir);

    vs::RunOptions run;
    CLI::Option* runSeed = nullptr;
    CLI::App* runCmd = app.add_subcommand("run", "Run the game headless at a fixed frame time and print a summary");
    addStartOptions(*runCmd, run.start, runSeed,
                    "Folder for settings.json and replays (default: none; settings are kept in memory and no replay is written)");
    runCmd->add_option("--frames", run.frames, "Frames to run (default 600)");
    runCmd->add_option("--fps", run.fps, "Frames per game second; each frame is 1/FPS (default 60)");
    runCmd->add_option("--input", run.inputFile, "Input file: one event a line, FRAME VERB ARGS");
    // One value per flag: `--set A=1 --set B=2` gives two entries. Without allow_extra_args(false)
    // a vector option would go on taking the words after it.
    runCmd->add_option("--set", run.sets, "PATH=VALUE applied after the scene loads")->allow_extra_args(false);
    runCmd->add_option("--watch", run.watches, "PATH to trace and summarise")->allow_extra_args(false);
    runCmd->add_option("--trace", run.traceFile, "Write one JSON object per frame here");
    runCmd->add_option("--size", run.size, "Screen size WxH (default 1080x1920)");
    runCmd->add_option("--screenshot", run.screenshotFile, "Write a PNG of one frame here");
    runCmd->add_option("--screenshot-frame", run.screenshotFrame, "Frame of the screenshot (default: the last)");

#ifndef __EMSCRIPTEN__
    CLI::App* benchCmd = app.add_subcommand("bench", "Time the frame costs and print each ratio with its goal");
    benchCmd->allow_extras();  // its own options, --help among them: bench reads and explains them itself
    // With no name given this removes the help flag, so `bench --help` stays among the leftovers
    // instead of ending the parse here.
    benchCmd->set_help_flag();
#endif
    vs::ReplayOptions replay;
    CLI::App* replayCmd = app.add_subcommand("replay", "Play a recorded run again (in the window, or --headless)");
    replayCmd
        ->add_option("FILE", replay.file,
                     "The replay file (the data folder's replays/ holds the last runs), or its http:// address on a score server")
        ->required();
    replayCmd->add_flag("--headless", replay.headless, "Re-simulate without a window and print the summary of `run`");
    replayCmd->add_option("--data-dir", replay.dataDir,
                          "This install's folder, for telling a sharer their replay was opened here "
                          "(default: SDL's pref path in the window; a headless replay without it touches no folder)");
    replayCmd->add_option("--watch", replay.watches, "PATH to trace and summarise")->allow_extra_args(false);
    replayCmd->add_option("--trace", replay.traceFile, "Write one JSON object per frame here");
    app.set_version_flag("--version", std::string("vaultspire ") + VS_GAME_VERSION);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Success derives from ParseError, so it has to be caught first; otherwise a request for
        // help would be logged as an error and end with 2. exit() prints the text and gives 0.
        return app.exit(e);  // --help
    } catch (const CLI::ParseError& e) {
        vs::log::error(e.what());
        return 2;
    }

    // The parse is over, so the flags hold their final values. `replay` has no --verbose of its
    // own; one typed before the word `replay` lands in playStart and counts here.
    vs::log::setVerbose(playStart.verbose || run.start.verbose);
    // Taken from the counts before a random seed is drawn below, so a drawn seed never passes for
    // a chosen one.
    playStart.seedChosen = playSeed->count() || topSeed->count();
    // Only the seed option that belongs to `run` counts; a --seed typed before the word `run` goes
    // to playStart.
    run.start.seedChosen = runSeed->count() > 0;
    if (runCmd->parsed()) return vs::runHeadless(run);
#ifndef __EMSCRIPTEN__
    if (benchCmd->parsed()) return vs::bench::runBenchCommand(benchCmd->remaining());
#endif
    if (replayCmd->parsed()) return replay.headless ? vs::replayHeadless(replay) : vs::replayWindow(replay);
    // A daily climb is left out because its tower comes from the day, whatever the seed.
    if (!playSeed->count() && !topSeed->count() && playStart.daily.empty()) {
        // Each climb differs unless a seed is asked for; saying it lets a good climb be replayed.
        playStart.seed = std::random_device{}();
        vs::log::line("seed " + std::to_string(playStart.seed));
    }
    return vs::playWindow(playStart);
}

}  // namespace

// Turns whatever escapes a command into one logged line and an exit code: an AppError brings its
// own, a LoadError gives 2 like a bad argument, anything else 1. Handlers are tried from the top,
// so the general std::exception must stay last.
int main(int argc, char** argv) {
    try {
        return runCommandLine(argc, argv);
    } catch (const vs::AppError& e) {
        vs::log::error(e.what());
        return e.exitCode;
    } catch (const vs::LoadError& e) {
        vs::log::error(e.what());
        return 2;
    } catch (const std::exception& e) {
        vs::log::error(e.what());
        return 1;
    }
}
