#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Schema.h"

namespace vs {

class Leaderboard;
class Text;

// A line of text that tells what the score server made of the player's runs, from the
// RunSubmitter: with `show` "run", the check of this mode's last run ("Checking your run…",
// then its rank or why it is not ranked); with "name", why the server refused the player's name
// (the text's own words while it did not). Sits on the object of its Text.
class RunCheckNote : public Component {
public:
    static void describe(Schema<RunCheckNote>& s);

    std::string show = "run";
    int lineLength = 40;                   // long lines break at a space before this many characters
    Ref<Leaderboard> leaderboard;          // refilled when a check ends while it shows
    Color alertColor{1, 0.54f, 0.48f, 1};  // the name's refusal stands out from the text's own colour

    void onStart() override;
    void onLateFrame() override;

    // `text` broken at spaces into lines of at most `length` characters (a longer word stays whole).
    static std::string wrapped(const std::string& text, int length);

private:
    std::string ownText_;
    Color ownColor_{};
    std::string shown_;
    uint64_t seen_ = UINT64_MAX;
};

}  // namespace vs
