/*
 * Plays the game for a set number of equal frames without a window and reports the outcome; the
 * watch, trace and summary helpers also serve the headless replay. Arguments and the input file
 * are checked before the engine is built, and the scene is loaded before sets and watches, whose
 * paths are looked up in the running engine. In each frame, scripted input is applied and recorded
 * first, then the recorder hears the frame time, then the engine advances. The trace is written
 * along the way, the summary at the end.
 */
#include "app/Runner.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <SDL.h>

#include "app/AppError.h"
#include "app/GhostChoice.h"
#include "app/InputScript.h"
#include "app/JsonText.h"
#include "app/UiOverlay.h"
#include "engine/core/Log.h"
#include "engine/data/Path.h"
#include "engine/render/Renderer.h"
#include "game/GameModules.h"
#include "game/services/Recorder.h"

namespace vs {

namespace {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

// No window and no sound device, whatever the machine has (unless the caller chose).
void quietSdl() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// Ties SDL's lifetime to the run. A failed start is only a warning, and the flag keeps SDL_Quit
// paired with an SDL_Init that worked.
struct SdlSession {
    bool started = false;
    SdlSession() {
        // The offscreen Renderer draws into plain memory; SDL itself only has to be there.
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (!started) log::warn(std::string("SDL could not start (") + SDL_GetError() + "); running without it");
    }
    ~SdlSession() {
        if (started) SDL_Quit();
    }
};

void applySets(Engine& engine, const std::vector<std::string>& sets) {
    for (const std::string& set : sets) {
        // The first equals sign splits the text, so "a.b=x=y" writes "x=y" to a.b. An empty PATH
        // is refused, while an empty VALUE is left to parseValue to judge.
        size_t eq = set.find('=');
        if (eq == std::string::npos || eq == 0) throw AppError(2, "--set '" + set + "': expected PATH=VALUE");
        try {
            nlohmann::json value = parseValue(set.substr(eq + 1));
            writePath(engine, set.substr(0, eq), value);
            // Reached only after a write that worked, once for each set, because a failed one has
            // thrown by now.
            engine.module<Recorder>().scriptedAfterLoad();
        } catch (const LoadError& e) {
            throw AppError(2, "--set " + set + ": " + e.what());
        }
    }
}

void takeScreenshot(Engine& engine, Vec2 size, const std::string& file) {
    // Declared ahead of the renderer and so destroyed after it; keep this order.
    UiTexturesGuard uiTextures;
    Renderer renderer(static_cast<int>(size.x), static_cast<int>(size.y));
    addUiOverlay(renderer, engine);
    renderer.draw(engine);
    std::string problem;
    if (!renderer.savePng(file, &problem)) throw AppError(1, "--screenshot '" + file + "': " + problem);
}

// A path that cannot take the picture is a bad argument, found before the run spends its frames.
void checkScreenshotPath(const std::string& file) {
    // Opening for append creates a missing file but leaves an existing picture's bytes alone.
    // Remembering which case it was lets the check remove only a file it made itself.
    bool existed = fs::exists(file);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f)
        throw AppError(2, "--screenshot '" + file + "': cannot be written (" +
                              std::error_code(errno, std::generic_category()).message() + ")");
    std::fclose(f);
    if (!existed) fs::remove(file);
}

}  // namespace

void checkWatches(Engine& engine, const std::vector<std::string>& watches) {
    for (const std::string& path : watches) {
        try {
            readPath(engine, path);
        } catch (const LoadError& e) {
            throw AppError(2, std::string("--watch: ") + e.what());
        }
    }
}

// A watched value that is gone for now (its object destroyed) reads as null.
void addWatches(nlohmann::ordered_json& line, Engine& engine, const std::vector<std::string>& watches) {
    // The path text is the key, so a path given twice still yields one entry.
    for (const std::string& path : watches) {
        try {
            line[path] = readPath(engine, path);
        } catch (const LoadError&) {
            line[path] = nullptr;
        }
    }
}

Vec2 parseSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The fourth conversion catches trailing text: "1080x1920" fills exactly three and passes,
    // "1080x1920p" fills four and "1080" only one, so both are refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w <= 0 || h <= 0 || w > 16384 || h > 16384)
        throw AppError(2, "--size '" + text + "': expected WIDTHxHEIGHT in pixels, like 1080x1920");
    return {static_cast<float>(w), static_cast<float>(h)};
}

int runHeadless(const RunOptions& options) {
    auto wallStart = std::chrono::steady_clock::now();
    if (options.frames < 0) throw AppError(2, "--frames " + std::to_string(options.frames) + ": must be 0 or more");
    // Written as a negated comparison so that NaN is refused as well; "fps <= 0" would let it
    // through. Infinity falls to the second test, as it would make every frame last zero seconds.
    if (!(options.fps > 0) || !std::isfinite(options.fps)) throw AppError(2, "--fps: must be a number above 0");
    Vec2 size = parseSize(options.size);
    if (options.screenshotFrame && options.screenshotFile.empty())
        throw AppError(2, "--screenshot-frame needs --screenshot FILE");
    // With 600 frames the default is frame 599. With 0 frames it is -1, which the range check
    // below refuses if a picture was asked for.
    int screenshotFrame = options.screenshotFrame.value_or(options.frames - 1);
    if (!options.screenshotFile.empty() && (screenshotFrame < 0 || screenshotFrame >= options.frames))
        throw AppError(2, "--screenshot-frame " + std::to_string(screenshotFrame) + ": the run has frames 0 to " +
                              std::to_string(options.frames - 1));

    if (!options.screenshotFile.empty()) checkScreenshotPath(options.screenshotFile);

    // The whole input file is read before anything runs, so that a typo costs nothing.
    InputScript script;
    if (!options.inputFile.empty()) script = InputScript::load(options.inputFile);

    // The variables must be set before SDL starts, since it chooses its drivers from them.
    quietSdl();
    SdlSession sdl;
    registerAllTypes();
    StartOptions start = options.start;
    // Works on the copy in start and must come before makeConfig and scenePath, which read the
    // scene and day from it.
    GhostPlan ghost = planGhost(start);  // may take the raced replay's scene and day
    EngineConfig config = makeConfig(start, true, size);
    std::string scene = scenePath(start, config);
    GameEngine engine(config);
    engine.setScreenSize(size);  // the screen this run pretends to have, for the letterbox
    Recorder& recorder = engine.module<Recorder>();
    // Attached before the climb is prepared and the scene loads, so the recorder is in place for
    // both.
    recorder.attach(options.fps);
    prepareClimbs(engine, start, true, &ghost);
    loadStartScene(engine, scene);
    // Sets need the loaded scene's objects, and watches are checked afterwards, against the state
    // that the sets leave.
    applySets(engine, options.sets);
    checkWatches(engine, options.watches);

    std::unique_ptr<std::ofstream> trace = openTrace(options.traceFile);

    // Every frame gets this same step, about 0.0167 seconds at 60 fps, however long it really
    // takes to compute.
    const float dt = static_cast<float>(1.0 / options.fps);
    int framesRun = 0;
    for (int frame = 0; frame < options.frames; ++frame) {
        engine.startPending();
        // Each scripted event handed to the callback is recorded as an "input" action, the form in
        // which a replay applies it again.
        script.applyFrame(engine, static_cast<uint64_t>(frame), [&recorder](const InputEvent& e) {
            recorder.input(nlohmann::json::array({"input", e.source}));
        });
        recorder.frameStarting(dt);
        engine.frame(dt);
        if (trace) {
            ordered_json line;
            line["frame"] = frame;
            line["time"] = static_cast<float>(engine.time().now());  // a float, as the game keeps its times
            addWatches(line, engine, options.watches);
            *trace << jsonLine(line) << '\n';
        }
        if (!options.screenshotFile.empty() && frame == screenshotFrame) takeScreenshot(engine, size, options.screenshotFile);
        // A count, not an index: a game that closes itself after frame 41 has run 42 frames, so
        // script events from frame 42 on are reported below as not applied.
        framesRun = frame + 1;
        // The game closed itself (back on the start menu), as the window would.
        if (engine.quitRequested()) {
            engine.appEvent(AppEvent::Quitting);
            log::line("the game closed itself after frame " + std::to_string(frame));
            break;
        }
    }
    saveOnQuit(engine);
    for (const InputEvent& e : script.events())
        if (e.frame >= static_cast<uint64_t>(framesRun))
            log::warn(script.file() + ":" + std::to_string(e.line) + ": frame " + std::to_string(e.frame) +
                      " is past the last frame of the run; not applied");
    closeTrace(trace.get(), options.traceFile);
    printSummary(engine, framesRun, wallStart, options.watches);
    return 0;
}

std::unique_ptr<std::ofstream> openTrace(const std::string& file) {
    if (file.empty()) return nullptr;
    // Truncating drops any earlier trace in that file, and binary mode keeps line ends as written.
    auto trace = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
    if (!*trace) throw AppError(2, "--trace '" + file + "': cannot be written");
    return trace;
}

void closeTrace(std::ofstream* trace, const std::string& file) {
    if (!trace) return;
    // Buffered lines may fail only when they reach the disk, so the flush comes before the test.
    // The stream also remembers a failure from any earlier line.
    trace->flush();
    if (!*trace) throw AppError(1, "--trace '" + file + "': writing failed");
}

void printSummary(Engine& engine, uint64_t frames, std::chrono::steady_clock::time_point wallStart,
                  const std::vector<std::string>& watches) {
    ordered_json summary;
    summary["frames"] = frames;
    summary["time"] = static_cast<float>(engine.time().now());
    summary["objects"] = engine.objectCount();
    // Measured from the moment the caller took at its start, so set-up and loading count too.
    summary["wall_seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    addWatches(summary, engine, watches);
    std::string text = jsonLine(summary) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace vs
