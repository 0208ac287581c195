/*
 * Sets up the game-services platform once per engine, signs in at each start of the component and
 * passes scores and leaderboard requests on to it. The platform is kept in a PlatformHolder module
 * and not in the component, so the static calls and later copies all reach the same one through
 * Platform.
 */
#include "game/scores/PlayCenter.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/services/GameServices.h"

namespace vs {

namespace {
// Holds the platform for as long as its engine lives: the whole run, in the game.
struct PlatformHolder : Module {
    explicit PlatformHolder(std::shared_ptr<GameServices> p) : platform(std::move(p)) {}
    std::shared_ptr<GameServices> platform;
};
}  // namespace

void PlayCenter::describe(Schema<PlayCenter>&) {}

std::shared_ptr<GameServices> PlayCenter::Platform(const Engine& engine) {
    const PlatformHolder* holder = engine.findModule<PlatformHolder>();
    return holder ? holder->platform : nullptr;
}

// Empty until the platform has been set up; after that the id is read from the settings at each
// call.
std::string PlayCenter::leaderboard_highscore_leaderboard(Engine& engine) {
    return Platform(engine) ? ScoreServerSettings::load(engine).leaderboardId : std::string();
}

void PlayCenter::onStart() {
    // A later copy asks for its own removal but still runs the rest of this method, which is how
    // each load signs in again.
    if (engine().count<PlayCenter>() == 1)
        object().keepOnLoad();
    else
        engine().destroy(&object());

    std::shared_ptr<GameServices> platform = Platform(engine());
    if (!platform) {
        platform = makeGameServices(engine());
        platform->initialise(GameServicesConfig{});
        platform->setDebugLog(true);
        platform->activate();
        // From here on Platform finds it, so the set-up above is not repeated.
        engine().add(std::make_unique<PlatformHolder>(platform));
    }
    platform->signIn([](bool success) {
        if (success) {
            log::line("Logged in successfully!");
        } else {
            log::line("Failed to login" + std::string(91, '!'));
            log::line("False");
        }
    });
}

void PlayCenter::SaveScore(Engine& engine, int32_t Score) {
    // Before the set-up there is no platform and the score is dropped without a word; the
    // platform's answer is ignored as well.
    if (std::shared_ptr<GameServices> platform = Platform(engine))
        platform->reportScore(static_cast<int64_t>(Score), leaderboard_highscore_leaderboard(engine), [](bool) {});
}

void PlayCenter::ShowLeaderboard(const Engine& engine) {
    if (std::shared_ptr<GameServices> platform = Platform(engine)) platform->showLeaderboard();
}

}  // namespace vs
