/*
 * Sends finished runs to the score server and follows each check until there is a verdict. frame
 * drives it: it sends kept runs once, asks for a ticket when a recording starts, submits the
 * replay when one has been written, and polls the checks that are due. submit and poll store their
 * outcome per board in checks_ through say, which moves the change counter that screens watch.
 * Runs the server cannot take now go to the unsent folder. HTTP callbacks first test a weak
 * pointer to life_, since the submitter may be gone when they come.
 */
#include "game/scores/RunSubmitter.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DurableFile.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/scores/Scoring.h"
#include "game/services/PlayerId.h"
#include "game/services/Recorder.h"
#include "game/services/Replay.h"
#include "protocol/DailySeed.h"
#include "protocol/Wire.h"

namespace vs {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Times of a check: the first look half a second after the server accepts the run, the next ones
// two seconds after each unfinished answer, and an end to it ten minutes after acceptance.
constexpr auto kFirstLook = std::chrono::milliseconds(500);
constexpr auto kLookEvery = std::chrono::seconds(2);
constexpr auto kGiveUpAfter = std::chrono::minutes(10);

// A file that cannot be opened reads as empty text. Binary mode keeps the bytes as they are, which
// the comparison with a sent run in submit relies on.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The server's one-line error of a refusal, or what went wrong on the way.
std::string why(const HttpReply& reply) {
    if (!reply.completed) return reply.error;
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which is no
    // object, so the reason falls back to the HTTP status.
    json body = json::parse(reply.body, nullptr, false);
    if (body.is_object())
        if (auto e = body.find("error"); e != body.end() && e->is_string() && !e->get_ref<const std::string&>().empty())
            return e->get<std::string>().substr(0, 200);
    return "HTTP " + std::to_string(reply.status);
}

// Ids as the server makes them: 32 lowercase hexadecimal digits (anything else is not followed).
bool serverId(const json& v) {
    // The length and the digits are both checked because poll puts the id straight into a request
    // path.
    if (!v.is_string() || v.get_ref<const std::string&>().size() != 32) return false;
    for (char c : v.get_ref<const std::string&>())
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The server could not take the run now, but will later: it is kept and sent again.
bool comeBackLater(const HttpReply& reply) { return !reply.completed || reply.status == 429 || reply.status >= 500; }

std::string boardOf(Engine& engine) {
    const Scoring* scoring = engine.findComponent<Scoring>();
    return scoring && !scoring->board.empty() ? scoring->board : "tower";
}

// The board the server ranks the run on: a daily run's is its day's, apart from the mode's own
// (kept apart in unsent/ too, so that neither run pushes the other out).
std::string rankedBoard(const std::string& replayText, const std::string& board) {
    json r = json::parse(replayText, nullptr, false);
    auto d = r.is_object() ? r.find("daily") : r.end();
    // A "daily" that is missing, not a string or not a readable day leaves the run on its mode's
    // board.
    std::optional<daily::Day> day = d != r.end() && d->is_string() ? daily::parseDay(d->get<std::string>()) : std::nullopt;
    return day ? daily::boardOf(board, *day) : board;
}

// The board whose screens show a kept run's check: a day's board is shown in its mode's panel.
std::string shownBoard(const std::string& ranked) {
    std::optional<daily::DailyBoard> day = daily::parseBoard(ranked);
    return day ? day->modeBoard : ranked;
}

// Gives -1 when the replay or its height cannot be read, so that in keepUnsent a run with a
// readable height of 0 or more wins over a broken file.
int32_t claimedHeight(const std::string& replayText) {
    json r = json::parse(replayText, nullptr, false);
    if (!r.is_object()) return -1;
    auto result = r.find("result");
    if (result == r.end() || !result->is_object()) return -1;
    auto h = result->find("maxHeight");
    return h != result->end() && h->is_number_integer() ? h->get<int32_t>() : -1;
}

}  // namespace

std::string RunSubmitter::line(const std::string& board) const {
    auto it = checks_.find(board.empty() ? "tower" : board);
    return it == checks_.end() ? std::string() : it->second.line;
}

void RunSubmitter::say(const std::string& board, std::string line) {
    Check& c = checks_[board];
    // Saying the same line again does not move changes_, so watchers are not woken for nothing.
    if (c.line == line) return;
    c.line = std::move(line);
    ++changes_;
}

fs::path RunSubmitter::unsentDir() const {
    const fs::path& data = engine_->config().dataDir;
    // Without a data folder the path is empty, and keepUnsent and sendUnsent then do nothing.
    return data.empty() ? fs::path() : data / "unsent";
}

void RunSubmitter::frame() {
    // While a replay is being played back nothing is sent, asked or polled.
    if (!engine_ || engine_->config().replaying) return;
    if (!unsentTried_) {
        // Set before the attempt, so the kept runs are tried once in this submitter's life,
        // whatever comes of it.
        unsentTried_ = true;
        sendUnsent();
    }
    if (const Recorder* recorder = engine_->findModule<Recorder>(); recorder && recorder->attached()) {
        // Only the change from not recording to recording counts as a start; wasRecording_ holds
        // the last frame's state.
        if (recorder->recording() && !wasRecording_) runStarted();
        wasRecording_ = recorder->recording();
        // The count of written replays tells that a new one is there; comparing it with the last
        // count seen submits it once.
        if (recorder->replaysWritten() != recordingsSeen_) {
            recordingsSeen_ = recorder->replaysWritten();
            runLost(recorder->lastReplay(), boardOf(*engine_));
        }
    }
    const Clock::time_point now = Clock::now();
    // poll looks up a board that is already in checks_, so it adds no entry while this loop walks
    // the map.
    for (auto& [board, check] : checks_)
        if (check.polling && now >= check.nextLook) poll(board);
}

void RunSubmitter::runStarted() {
    const Recorder& recorder = engine_->module<Recorder>();
    // A resume after a continue keeps its run, and the run its ticket.
    if (ticketAsked_ && ticketTape_ == recorder.tapeNumber()) return;
    ScoreServerSettings server = ScoreServerSettings::load(*engine_);
    // The earlier run's ticket is dropped before the checks below, so it cannot go out with this
    // run. Starting offline or without a name leaves ticketAsked_ false, and a resume of the same
    // tape then tries again.
    ticket_.reset();
    ticketAsked_ = false;
    if (server.offline() || engine_->settings().getString("name").empty()) return;
    ticketAsked_ = true;
    ticketTape_ = recorder.tapeNumber();
    const uint64_t tape = ticketTape_;
    std::string body = json{{"secret", shareSecret(engine_->settings())}}.dump();
    engine_->module<HttpClient>().startPost(server.base + wire::kRunsPath + "/ticket", body, server.limits,
                                            [this, life = std::weak_ptr<int>(life_), tape](HttpReply reply) {
                                                if (life.expired()) return;
                                                json answer = json::parse(reply.body, nullptr, false);
                                                // Only a 201 with a well-formed ticket is taken, and
                                                // only while the tape it was asked for is still the
                                                // current one: a slow answer for tape 4 is ignored
                                                // once tape 5 has asked for its own.
                                                if (reply.completed && reply.status == 201 && answer.is_object() &&
                                                    answer.contains("ticket") && serverId(answer["ticket"]) &&
                                                    tape == ticketTape_)
                                                    ticket_ = answer["ticket"].get<std::string>();
                                            });
}

void RunSubmitter::runLost(const fs::path& replayFile, const std::string& board) {
    ScoreServerSettings server = ScoreServerSettings::load(*engine_);
    if (server.offline() || replayFile.empty()) return;
    // Without a name the run is neither sent nor kept; the player is told why on the board's line.
    if (engine_->settings().getString("name").empty()) return say(board, "Choose a name to be on the board");
    std::string text = readText(replayFile);
    if (text.empty()) return;
    // A ticket is good for one run: a run continued after its loss is sent again without it.
    std::optional<std::string> ticket = ticketTape_ == engine_->module<Recorder>().tapeNumber() ? ticket_ : std::nullopt;
    // Cleared once it has been copied, so a second loss on the same tape finds no ticket here.
    ticket_.reset();
    submit(std::move(text), board, ticket, false);
}

// Sends one replay and stores what the server makes of it. `unsent` marks a run from the unsent
// folder: it stays silent until the server accepts it, so that an old run does not overwrite the
// line of the one just played.
void RunSubmitter::submit(std::string replayText, const std::string& board, std::optional<std::string> ticket, bool unsent) {
    ScoreServerSettings server = ScoreServerSettings::load(*engine_);
    json replay = json::parse(replayText, nullptr, false);
    if (server.offline() || !replay.is_object()) return;
    json body{{"secret", shareSecret(engine_->settings())}, {"replay", std::move(replay)}};
    if (ticket) body["ticket"] = *ticket;
    if (!unsent) {
        say(board, kChecking);
        // Stops further looks at the board's earlier run until an accepted run sets up polling
        // again.
        checks_[board].polling = false;
    }
    // The exact text is kept for the callback, which needs it to store the run or to recognise its
    // file.
    auto sent = std::make_shared<std::string>(std::move(replayText));
    engine_->module<HttpClient>().startPost(
        server.base + wire::kRunsPath, body.dump(), server.limits,
        [this, life = std::weak_ptr<int>(life_), board, sent, unsent](HttpReply reply) {
            if (life.expired()) return;
            json answer = json::parse(reply.body, nullptr, false);
            // 202 means accepted for checking, not ranked. Only now does the board's entry take
            // the new id, and from then on poll ignores answers about the id before it.
            if (reply.completed && reply.status == 202 && answer.is_object() && answer.contains("id") && serverId(answer["id"])) {
                Check& c = checks_[board];
                c.id = answer["id"].get<std::string>();
                c.polling = true;
                c.nextLook = Clock::now() + kFirstLook;
                c.giveUpAt = Clock::now() + kGiveUpAfter;
                say(board, kChecking);
                std::error_code ec;
                fs::path kept = unsentDir() / (rankedBoard(*sent, board) + ".json");
                // The file is removed only if it still holds the run that was sent: a higher run
                // may have replaced it while this one was on its way.
                if (unsent && readText(kept) == *sent && fs::remove(kept, ec)) durable::syncFolder(kept.parent_path());
                return;
            }
            log::warn("scores: the run was not sent for checking (" + why(reply) + ")");
            if (comeBackLater(reply)) {
                // For a run that came from the folder this changes nothing as long as its file is
                // there, since the kept height is equal to its own.
                keepUnsent(*sent, board);
                if (!unsent)
                    say(board, reply.completed && reply.status == 429 ? "The server is busy: this run is sent later"
                                                                      : "Offline: this run is sent when the server answers");
                return;
            }
            // 409 is read as a refusal of the name, as in claimName, so the reason goes to
            // nameRefusal_ as well as to the board's line.
            if (reply.status == 409) {
                nameRefusal_ = why(reply);
                ++changes_;
            }
            if (!unsent) say(board, "Not ranked: " + why(reply));
        });
}

void RunSubmitter::poll(const std::string& board) {
    Check& check = checks_[board];
    ScoreServerSettings server = ScoreServerSettings::load(*engine_);
    // Offline or without an id there is nothing to ask for, so polling ends here and does not come
    // back in every frame.
    if (server.offline() || check.id.empty()) {
        check.polling = false;
        return;
    }
    // One look at a time: the next is set when this one answers.
    check.nextLook = Clock::time_point::max();
    const std::string id = check.id;
    engine_->module<HttpClient>().start(server.base + wire::kRunsPath + "/" + id, server.limits,
                                        [this, life = std::weak_ptr<int>(life_), board, id](HttpReply reply) {
                                            if (life.expired()) return;
                                            Check& c = checks_[board];
                                            if (c.id != id) return;  // a later run of this board took its place
                                            json answer = json::parse(reply.body, nullptr, false);
                                            std::string status = answer.is_object() ? answer.value("status", "") : "";
                                            std::string reason = answer.is_object() ? answer.value("reason", "") : "";
                                            // Everything that is not a final status counts as
                                            // unfinished: a failed request, another HTTP status,
                                            // "queued" or no status. Except for a 404, which ends
                                            // the check at once, it is asked again until giveUpAt.
                                            if (!reply.completed || reply.status != 200 || status == "queued" || status.empty()) {
                                                if (reply.completed && reply.status == 404) {
                                                    c.polling = false;
                                                    return say(board, "Not ranked: the server has no such run");
                                                }
                                                // The limit is tested only when an answer comes in.
                                                // Giving up ends the polling here and says nothing
                                                // about the run's result.
                                                if (Clock::now() >= c.giveUpAt) {
                                                    c.polling = false;
                                                    return say(board, "Still being checked: the board shows it once done");
                                                }
                                                c.nextLook = Clock::now() + kLookEvery;
                                                return;
                                            }
                                            c.polling = false;
                                            if (status == "verified") {
                                                // A missing rank reads as 0, which is no rank: the
                                                // line then says "Checked", with the server's reason
                                                // if there is one.
                                                int64_t rank = answer.value("rank", int64_t{0});
                                                if (rank > 0)
                                                    return say(board, "Checked: rank " + std::to_string(rank) + " on the board");
                                                return say(board, reason.empty() ? "Checked" : "Checked: " + reason);
                                            }
                                            // For a final status other than "verified" the
                                            // server's reason is shown, or the status word itself
                                            // when no reason came.
                                            say(board, "Not ranked: " + (reason.empty() ? status : reason));
                                        });
}

void RunSubmitter::keepUnsent(const std::string& replayText, const std::string& board) {
    fs::path dir = unsentDir();
    const std::string ranked = rankedBoard(replayText, board);
    // The board's name becomes a file name, so a name that plainName does not accept is not
    // written.
    if (dir.empty() || !Replay::plainName(ranked)) return;
    fs::path file = dir / (ranked + ".json");
    std::error_code ec;
    // One run a board is enough: the board keeps a player's best, so the higher run is the one kept.
    if (fs::exists(file, ec) && claimedHeight(readText(file)) >= claimedHeight(replayText)) return;
    fs::create_directories(dir, ec);
    // A failure to create the folder is not looked at by itself; it shows up here as the problem
    // of the write.
    if (std::string problem = durable::replace(file, replayText); !problem.empty())
        log::warn("scores: the unsent run could not be kept: " + problem);
}

void RunSubmitter::sendUnsent() {
    fs::path dir = unsentDir();
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec) || ScoreServerSettings::load(*engine_).offline()) return;
    // The list is complete before the first run is sent, so the folder is not being walked while a
    // send changes it.
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json" && Replay::plainName(e.path().stem().string()))
            files.push_back(e.path());
    // The file's name gives the board, with a day's board turned into its mode's. A mode's run and
    // its day's run thus share one entry in checks_, and the one accepted last is followed. No
    // ticket goes with them.
    for (const fs::path& f : files) submit(readText(f), shownBoard(f.stem().string()), std::nullopt, true);
}

// Asks the server for the name. A 200 clears an earlier refusal, a 409 stores the reason and calls
// `refused` if one was given; other outcomes are only logged and leave the last refusal standing.
void RunSubmitter::claimName(const std::string& name, std::function<void()> refused) {
    ScoreServerSettings server = ScoreServerSettings::load(*engine_);
    if (server.offline() || name.empty() || engine_->config().replaying) return;
    std::string body = json{{"secret", shareSecret(engine_->settings())}, {"name", name}}.dump();
    engine_->module<HttpClient>().startPost(server.base + wire::kNamesPath, body, server.limits,
                                            [this, life = std::weak_ptr<int>(life_), refused](HttpReply reply) {
                                                if (life.expired()) return;
                                                if (reply.completed && reply.status == 200) {
                                                    nameRefusal_.clear();
                                                    // Moves the counter even though no board's line
                                                    // changed, so that a RunCheckNote showing the name
                                                    // reads the refusal again.
                                                    ++changes_;
                                                } else if (reply.completed && reply.status == 409) {
                                                    nameRefusal_ = why(reply);
                                                    ++changes_;
                                                    if (refused) refused();
                                                } else {
                                                    log::warn("scores: the name was not claimed (" + why(reply) + ")");
                                                }
                                            });
}

}  // namespace vs
