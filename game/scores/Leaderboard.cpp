/*
 * Fills a panel with the score server's list of climbs. Open writes the footer from local data,
 * clears the old rows and asks Backend for the list; the answer comes back later and goes to show,
 * which spawns one row per entry or writes a status line instead. Requests are numbered by asked_,
 * so an answer counts only while its request is still the latest. On a daily climb Open hands over
 * to the DailyBoard on the same object.
 */
#include "game/scores/Leaderboard.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/ui/Text.h"
#include "game/daily/DailyBoard.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/scores/Scoring.h"

namespace vs {

namespace {

// Looks at the row's direct children only; a child that is missing or has no Text is passed over,
// so a template may leave a column out.
void setText(Object* row, const char* child, const std::string& text, Color color) {
    for (Object* c : row->transform.children())
        if (c->name == child)
            if (auto* t = c->get<Text>()) {
                t->text = text;
                t->color = color;
            }
}

}  // namespace

void Leaderboard::describe(Schema<Leaderboard>& s) {
    s.field("panel", &Leaderboard::panel).field("status", &Leaderboard::status);
    s.field("rowHolder", &Leaderboard::rowHolder).field("rowTemplate", &Leaderboard::rowTemplate);
    s.field("rows", &Leaderboard::rows, inRange<0, 100>).field("rowSpacing", &Leaderboard::rowSpacing);
    s.field("rowColor", &Leaderboard::rowColor).field("ownRowColor", &Leaderboard::ownRowColor);
    s.field("ownName", &Leaderboard::ownName).field("ownBest", &Leaderboard::ownBest);
    s.field("loadingText", &Leaderboard::loadingText).field("offlineText", &Leaderboard::offlineText);
    s.field("emptyText", &Leaderboard::emptyText);
    s.op("Open", &Leaderboard::Open);
}

int Leaderboard::shownRows() const {
    int n = 0;
    // A row destroyed elsewhere leaves an empty reference, which is not counted.
    for (const ObjectRef& r : rowObjects_) n += r.get() ? 1 : 0;
    return n;
}

void Leaderboard::clearRows() {
    for (ObjectRef& r : rowObjects_)
        if (Object* o = r.get()) engine().destroy(o);
    rowObjects_.clear();
}

void Leaderboard::Open() {
    // In a daily climb the panel is the day's board.
    if (DailyBoard* day = object().get<DailyBoard>(); day && day->daily()) return day->Open();
    std::string name = engine().settings().getString("name");
    const Scoring* scoring = engine().findComponent<Scoring>();
    // Without a Scoring in the scene the stored "meters" value stands in for the best.
    int best = scoring ? scoring->highscore : engine().settings().getInt("meters");
    if (Text* t = ownName.get()) t->text = name.empty() ? "You" : name;
    if (Text* t = ownBest.get()) t->text = std::to_string(best) + "m";
    clearRows();
    if (Object* p = panel.get()) p->setActive(true);

    ScoreServerSettings settings = ScoreServerSettings::load(engine());
    // Counted up before the offline check, so that opening the panel offline also makes an answer
    // still on its way to an earlier request stale.
    uint64_t ask = ++asked_;
    if (settings.offline()) {
        show(std::nullopt);
        return;
    }
    waiting_ = true;
    if (Text* t = status.get()) t->text = loadingText;
    Ref<Leaderboard> self(this);
    // The answer may come after the panel closed or the scene reloaded: it then finds no one.
    const int count = std::clamp(rows, 1, 100);  // what the server lists
    // The mode's own board, so the rows and the best under them are the same mode's.
    const std::string board = scoring ? scoring->board : std::string();
    // The request asks for at least one entry even when `rows` is 0; show then cuts the list to
    // `rows` and spawns none. The callback holds a Ref and not `this`, because the panel's scene
    // may be gone by then.
    Backend::Get(engine(), settings.listingAddress(count, board)).then([self, ask](const Completion<ScoreList>& c) {
        Leaderboard* board = self.get();
        if (!board || board->asked_ != ask) return;
        board->waiting_ = false;
        board->show(c.value());
    });
}

void Leaderboard::show(const ScoreList& board) {
    waiting_ = false;
    clearRows();
    Text* line = status.get();
    // No list at all means the board was not reached or not readable; an empty list is a real
    // board without climbs and gets its own text.
    if (!board) {
        if (line) line->text = offlineText;
        return;
    }
    if (line) line->text = board->empty() ? emptyText : "";
    Object* holder = rowHolder.get();
    if (!holder || !rowTemplate.valid()) return;
    std::string own = engine().settings().getString("name");
    int count = std::min(rows, static_cast<int>(board->size()));
    for (int i = 0; i < count; ++i) {
        const Score& s = (*board)[static_cast<size_t>(i)];
        Object* row = engine().spawn(*rowTemplate.templ, {0, 0, 0});
        row->transform.setParent(holder, false);
        // Rows go downwards from the holder: with a spacing of 60 the third row (i = 2) sits at y
        // = -120.
        row->transform.setLocalPosition({0, -rowSpacing * static_cast<float>(i), 0});
        // A player without a name owns no row, even if an entry on the board has an empty name
        // too.
        Color color = !own.empty() && s.name == own ? ownRowColor : rowColor;
        setText(row, "Rank", std::to_string(i + 1) + ".", color);
        setText(row, "Name", s.name, color);
        setText(row, "Metres", std::to_string(s.score) + "m", color);
        rowObjects_.emplace_back(row);
    }
}

}  // namespace vs
