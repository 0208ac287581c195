/*
 * Copies the RunSubmitter's latest words into the Text on the same object. onLateFrame does work
 * only when the submitter's change counter has moved, then picks the name refusal or the run's
 * check line, wraps it and writes it. When a check has just ended under an open leaderboard, it
 * opens the board again to fetch fresh rows.
 */
#include "game/scores/RunCheckNote.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/scores/Leaderboard.h"
#include "game/scores/RunSubmitter.h"
#include "game/scores/Scoring.h"

namespace vs {

void RunCheckNote::describe(Schema<RunCheckNote>& s) {
    s.field("show", &RunCheckNote::show).field("lineLength", &RunCheckNote::lineLength);
    s.field("leaderboard", &RunCheckNote::leaderboard).field("alertColor", &RunCheckNote::alertColor);
}

void RunCheckNote::onStart() {
    if (Text* t = object().get<Text>()) {
        // The text's own words and colour are kept to be put back once the name is no longer
        // refused.
        ownText_ = t->text;
        ownColor_ = t->color;
    }
}

std::string RunCheckNote::wrapped(const std::string& text, int length) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // The 1 is the joining space. With length 12, "Checking your run" breaks before "your" (8
        // + 1 + 4 = 13) and becomes "Checking" and "your run". An empty line takes a word of
        // whatever length.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > length) {
            out += (out.empty() ? "" : "\n") + line;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    return out;
}

void RunCheckNote::onLateFrame() {
    const RunSubmitter* submitter = engine().findModule<RunSubmitter>();
    Text* t = object().get<Text>();
    // seen_ starts at the largest value, so the first look goes through even when the counter is
    // still 0.
    if (!submitter || !t || submitter->changes() == seen_) return;
    seen_ = submitter->changes();
    std::string now;
    if (show == "name") {
        std::string refusal = submitter->nameRefusal();
        if (!refusal.empty() && refusal[0] >= 'a' && refusal[0] <= 'z') refusal[0] = static_cast<char>(refusal[0] - 'a' + 'A');
        now = refusal.empty() ? ownText_ : wrapped(refusal, lineLength);
        t->color = refusal.empty() ? ownColor_ : alertColor;
    } else {
        const Scoring* scoring = engine().findComponent<Scoring>();
        now = wrapped(submitter->line(scoring ? scoring->board : std::string()), lineLength);
    }
    // The Text is compared too, so that words written over it from elsewhere are replaced at the
    // next change.
    if (now == shown_ && t->text == now) return;
    // A check that ended while the board shows: its rows may have changed with it.
    const bool ended = shown_ == RunSubmitter::kChecking && now != shown_;
    shown_ = now;
    t->text = now;
    if (Leaderboard* board = leaderboard.get(); ended && board && board->panel.get() && board->panel.get()->active())
        board->Open();
}

}  // namespace vs
