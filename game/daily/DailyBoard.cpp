/*
 * Fills the leaderboard panel with a day's board. Open puts in what is known on this device, shows
 * the panel and asks the score server; the answer then ends in show, or in showOffline when there
 * is no server, no good reply or no readable board. Both endings write into the texts of the same
 * Leaderboard that Open has just reset. The counter asked_ ties an answer to the Open that asked
 * for it, so a late one cannot overwrite a newer view.
 */
#include "game/daily/DailyBoard.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Text.h"
#include "game/daily/DailyBests.h"
#include "game/daily/DailyBoardReply.h"
#include "game/daily/DailyClimb.h"
#include "game/daily/TowerChoice.h"
#include "game/scores/Leaderboard.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/scores/Scoring.h"
#include "protocol/Wire.h"

namespace vs {

namespace {

void setText(const Ref<Text>& t, const std::string& value) {
    if (Text* text = t.get()) text->text = value;
}

std::string streakText(int days, bool here) {
    if (days <= 0) return here ? "No daily climb yet on this device" : "No daily climb yet: today starts a streak";
    return std::string(here ? "Streak on this device: " : "Streak: ") + std::to_string(days) +
           (days == 1 ? " day" : " days in a row");
}

}  // namespace

std::string ordinal(int64_t n) {
    int64_t tens = n % 100, ones = n % 10;
    // The teens are tested before the last digit: 111 has tens 11 and becomes "111th", while 121
    // has tens 21 and ones 1 and becomes "121st".
    const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

void DailyBoard::describe(Schema<DailyBoard>& s) {
    s.field("leaderboard", &DailyBoard::leaderboard).field("title", &DailyBoard::title);
    s.field("streakLine", &DailyBoard::streakLine).field("yesterdayLine", &DailyBoard::yesterdayLine);
    s.field("rows", &DailyBoard::rows, inRange<1, 100>);
    s.field("boardTitle", &DailyBoard::boardTitle).field("dailyTitle", &DailyBoard::dailyTitle);
}

bool DailyBoard::daily() const {
    const TowerChoice* choice = engine().findModule<TowerChoice>();
    return choice && choice->day();
}

void DailyBoard::onStart() {
    // The day may be read without a further check only because daily() has just found both the
    // module and a day.
    setText(title, daily() ? withDay(dailyTitle, daily::toText(*engine().module<TowerChoice>().day())) : boardTitle);
    setText(streakLine, "");
    setText(yesterdayLine, "");
}

void DailyBoard::Open() {
    Leaderboard* board = leaderboard.get();
    const Scoring* scoring = engine().findComponent<Scoring>();
    // Leaves before the panel is shown; past this point a day is certain, which the next line
    // relies on.
    if (!board || !scoring || !daily()) return;
    const daily::Day day = *engine().module<TowerChoice>().day();
    setText(title, withDay(dailyTitle, daily::toText(day)));
    std::string name = engine().settings().getString("name");
    if (Text* t = board->ownName.get()) t->text = name.empty() ? "You" : name;
    if (Text* t = board->ownBest.get()) t->text = std::to_string(scoring->highscore) + "m";
    setText(yesterdayLine, "");
    if (Object* p = board->panel.get()) p->setActive(true);

    ScoreServerSettings settings = ScoreServerSettings::load(engine());
    // Raised before the offline test, so that an answer still under way from an earlier Open is
    // dropped even when this one goes offline.
    uint64_t ask = ++asked_;
    if (settings.offline()) return showOffline();
    board->show(ScoreList(std::vector<Score>{}));
    // Set after show, so the loading text is the last thing written to the status until the answer
    // comes.
    setText(board->status, board->loadingText);
    std::string address = settings.base + wire::kDailyPath + "/" + daily::toText(day) +
                          "?board=" + HttpClient::escapeSegment(scoring->mode()) +
                          "&limit=" + std::to_string(std::clamp(rows, 1, 100));
    // Only a name from the settings is sent, not the "You" shown in its place.
    if (!name.empty()) address += "&name=" + HttpClient::escapeSegment(name);
    // The answer can come after this component is gone; the Ref then gives null, where a captured
    // this would dangle.
    Ref<DailyBoard> self(this);
    engine().module<HttpClient>().start(address, settings.limits, [self, ask](HttpReply reply) {
        DailyBoard* me = self.get();
        if (!me || me->asked_ != ask) return;
        std::string why = !reply.completed      ? reply.error
                          : reply.status != 200 ? "HTTP " + std::to_string(reply.status)
                                                : std::string();
        std::optional<DailyBoardReply> board;
        // Parsing is tried only when the request itself went well. On failure it fills why, so the
        // one warning below serves both cases.
        if (why.empty()) board = DailyBoardReply::parse(reply.body, why);
        if (!board) {
            log::warn("daily: no board of the day (" + why + ")");
            return me->showOffline();
        }
        me->show(*board);
    });
}

void DailyBoard::show(const DailyBoardReply& reply) {
    Leaderboard* board = leaderboard.get();
    if (!board) return;
    std::vector<Score> top = reply.top;
    // The server was asked for this many rows, but the reply is allowed up to 100, so the cut is
    // made here as well.
    if (top.size() > static_cast<size_t>(rows)) top.resize(static_cast<size_t>(rows));
    board->show(top);
    if (top.empty()) setText(board->status, "No climbs on this day's board yet.\nBe the first!");
    if (reply.you) {
        // The rank is appended to the name Open wrote, as in "You · 3rd". Calling show twice
        // without an Open between them would append it twice.
        if (Text* t = board->ownName.get()) t->text += " · " + ordinal(reply.you->rank);
        // The day's score replaces the mode's highscore that Open put there; a negative one is
        // shown as 0m.
        if (Text* t = board->ownBest.get()) t->text = std::to_string(std::max(reply.you->score, 0)) + "m";
    }
    setText(streakLine, streakText(reply.streak, false));
    std::string yesterday;
    // Without a day for yesterday the line stays blank, which differs from a known day with no
    // climbs. A full line reads "Yesterday: Fox 120m · you 3rd (95m)".
    if (!reply.yesterday.empty()) {
        yesterday = "Yesterday: ";
        yesterday += reply.yesterdayTop.empty()
                         ? std::string("nobody climbed")
                         : reply.yesterdayTop[0].name + " " + std::to_string(reply.yesterdayTop[0].score) + "m";
        if (reply.yesterdayYou)
            yesterday += " · you " + ordinal(reply.yesterdayYou->rank) + " (" + std::to_string(reply.yesterdayYou->score) + "m)";
    }
    setText(yesterdayLine, yesterday);
}

void DailyBoard::showOffline() {
    Leaderboard* board = leaderboard.get();
    const Scoring* scoring = engine().findComponent<Scoring>();
    if (!board || !scoring) return;
    board->show(std::nullopt);
    const TowerChoice& choice = engine().module<TowerChoice>();
    // A new DailyBests reads the file as it is now. The streak is counted up to today, not to the
    // day being climbed, which may already be over.
    setText(streakLine, streakText(DailyBests(engine().config().dataDir).streak(scoring->mode(), choice.today()), true));
    setText(yesterdayLine, "");
}

}  // namespace vs
