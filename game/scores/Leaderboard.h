#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Assets.h"
#include "engine/data/Schema.h"
#include "game/scores/Backend.h"

namespace vs {

class Text;

// The leaderboard panel: the server's best climbs (rank, name, metres), the player's own row
// marked, and under them the player's own best. Shows "loading…" while it waits and says so
// when it is offline. Lives on an object that is always active, beside the panel it fills.
class Leaderboard : public Component {
public:
    static void describe(Schema<Leaderboard>& s);

    ObjectRef panel;
    Ref<Text> status;         // the waiting, offline or empty-board line
    ObjectRef rowHolder;      // rows are spawned under it, top row at its centre
    TemplateRef rowTemplate;  // children "Rank", "Name", "Metres", each with a Text
    int rows = 10;
    float rowSpacing = 60;  // reference pixels between rows
    Color rowColor{0.96f, 0.91f, 0.78f, 1};
    Color ownRowColor{1, 0.83f, 0.42f, 1};
    Ref<Text> ownName;  // the footer: the player's name (or "You") and best
    Ref<Text> ownBest;
    std::string loadingText = "loading\xE2\x80\xA6";
    std::string offlineText = "Offline: the board cannot be reached.";
    std::string emptyText = "No climbs on the board yet.";

    // Shows the panel and asks the server for the board; a later answer fills it.
    void Open();
    // Fills the rows from a board, or shows the offline line for no board.
    void show(const ScoreList& board);
    bool waiting() const { return waiting_; }
    int shownRows() const;

private:
    void clearRows();
    std::vector<ObjectRef> rowObjects_;
    uint64_t asked_ = 0;  // only the latest request fills the panel
    bool waiting_ = false;
};

}  // namespace vs
