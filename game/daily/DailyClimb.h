#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Text;

// The start menu's daily climb: its button (with the day's date) turns the climbs of this mode
// into the day's tower, the same for everyone, and back. In a daily climb the menu says which
// day it is (and when that day is over), and the player's best run of the day climbs beside the
// knight as a ghost, with the day's leader's verified run when the score server has one.
class DailyClimb : public Component {
public:
    static void describe(Schema<DailyClimb>& s);

    ObjectRef button;
    Ref<Text> buttonLabel;
    Ref<Text> subtitle;
    std::string dailyText = "DAILY {day}";  // {day} is the date, YYYY-MM-DD
    std::string leaveText = "LEAVE DAILY";
    std::string dailySubtitle = "Daily climb {day}";
    std::string overSubtitle = "{day}: this day is over";

    // Daily climbs from now on (today's), or back to a fresh tower each climb: the scene loads again.
    void Toggle();
    bool daily() const;

    void onStart() override;

private:
    void raceBestOfDay();
    void askForLeader();
};

// Text with {day} put in.
std::string withDay(const std::string& text, const std::string& day);

}  // namespace vs
