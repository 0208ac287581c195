#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Text;

// The score: the greatest height of the run in whole metres, and the best ever, kept in the
// stored setting "meters".
class Scoring : public Component {
public:
    static void describe(Schema<Scoring>& s);

    int32_t maxHeight = 0;
    int32_t currentHeight = 0;
    Ref<Text> meters;
    Ref<Text> metersHighScore;
    int32_t highscore = 0;
    ObjectRef player;
    bool brokenHighscore = false;
    ObjectRef leaderboardUi;

    void SaveScore();
    void CloseLeaderboardUI();

    void onStart() override;
    void onPhysicsStep() override;
};

}  // namespace vs
