#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Leaderboard;
class Text;
struct DailyBoardReply;

// The leaderboard panel in a daily climb: the day's board instead of the mode's (its best climbs,
// the player's rank and best of the day), the player's streak of days played, and yesterday's
// leader beside the player's place that day. Offline it shows the day's best and the streak kept
// on this device. Sits beside Leaderboard, which hands its Open over while the climb is a day's.
class DailyBoard : public Component {
public:
    static void describe(Schema<DailyBoard>& s);

    Ref<Leaderboard> leaderboard;
    Ref<Text> title;
    Ref<Text> streakLine;
    Ref<Text> yesterdayLine;
    int rows = 8;
    std::string boardTitle = "BEST CLIMBS";
    std::string dailyTitle = "DAILY {day}";

    // Whether the climb is a day's (the panel is then the day's board).
    bool daily() const;
    void Open();
    // Fills the panel from the server's answer.
    void show(const DailyBoardReply& reply);

    void onStart() override;

private:
    void showOffline();
    uint64_t asked_ = 0;
};

// "1st", "2nd", "3rd", "4th", "11th", "21st"...
std::string ordinal(int64_t n);

}  // namespace vs
