#include "game/scores/Scoring.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/Text.h"

namespace vs {

void Scoring::describe(Schema<Scoring>& s) {
    s.field("maxHeight", &Scoring::maxHeight).field("currentHeight", &Scoring::currentHeight);
    s.field("meters", &Scoring::meters).field("metersHighScore", &Scoring::metersHighScore);
    s.field("highscore", &Scoring::highscore).field("player", &Scoring::player);
    s.field("brokenHighscore", &Scoring::brokenHighscore).field("leaderboardUi", &Scoring::leaderboardUi);
    s.op("SaveScore", &Scoring::SaveScore).op("CloseLeaderboardUI", &Scoring::CloseLeaderboardUI);
}

void Scoring::onStart() {
    Settings& settings = engine().settings();
    if (auto stored = settings.tryInt("meters")) {
        highscore = *stored;
    } else if (settings.has("meters")) {
        // Kept as it is on disk; the next saved score replaces it.
        log::warn("the stored high score \"meters\" is not a number; counting from 0");
        highscore = 0;
    }
}

void Scoring::onPhysicsStep() {
    Object* p = player.get();
    if (!p) return;
    float y = p->transform.position().y;
    currentHeight = static_cast<int32_t>(y);  // truncation toward zero: -0.5 is 0
    if (currentHeight > maxHeight) maxHeight = currentHeight;
    if (highscore < maxHeight) {
        highscore = maxHeight;
        brokenHighscore = true;
    }
    if (Text* t = metersHighScore.get()) t->text = std::to_string(highscore) + "m";
    if (Text* t = meters.get()) t->text = std::to_string(maxHeight) + "m";
}

void Scoring::SaveScore() { engine().settings().setInt("meters", highscore); }

void Scoring::CloseLeaderboardUI() {
    if (Object* o = leaderboardUi.get()) o->setActive(false);
}

}  // namespace vs
