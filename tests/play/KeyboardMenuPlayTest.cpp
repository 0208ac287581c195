// The start menu driven by the keyboard alone through the real window loop (SDL's offscreen
// video driver): every button is reachable, and the arrows still fire once the climb is on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <SDL.h>

#include "app/Window.h"
#include "engine/core/Engine.h"
#include "engine/data/Path.h"
#include "engine/input/Input.h"
#include "engine/ui/UiFocus.h"
#include "game/combat/Bullet.h"
#include "tests/play/PlayRun.h"
#include "tests/play/WindowGameRun.h"

namespace {

using KeyboardMenuPlayTest = vs::play::PlayRun;

void tap(vs::WindowGame& game, SDL_Keycode key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        game.frame();
    }
}

TEST_F(KeyboardMenuPlayTest, TheArrowsReachTheButtonsBesideStartAndStillFireInTheClimb) {
    const auto window = vs::play::openWindowGame(dir_, 3);
    vs::WindowGame& game = *window;
    vs::Engine& engine = game.engine();
    auto read = [&](const char* path) { return vs::readPath(engine, path); };
    for (int i = 0; i < 3; ++i) game.frame();

    // Down frames START, then a button of the row below; right walks along the row to its end.
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}) tap(game, k);
    EXPECT_EQ(read("Knight.CharacterController2D.canMove"), false) << "a framed menu's right arrow starts nothing";
    tap(game, SDLK_RETURN);
    EXPECT_EQ(read("SettingsPanel.active"), true) << "the row's last button, Settings, was reached and pressed";

    tap(game, SDLK_ESCAPE);
    tap(game, SDLK_UP);
    tap(game, SDLK_UP);
    tap(game, SDLK_UP);
    tap(game, SDLK_RETURN);
    ASSERT_EQ(read("Knight.CharacterController2D.canMove"), true) << "START, framed from below, starts the climb";
    for (int i = 0; i < 30; ++i) game.frame();
    const int full = read("Player.Bullet.bullets").get<int>();
    tap(game, SDLK_RIGHT);
    for (int i = 0; i < 5; ++i) game.frame();
    EXPECT_LT(read("Player.Bullet.bullets").get<int>(), full) << "in the climb the right arrow fires";
}

// A frame of buttons that has just come up keeps none from the screen before it: closing the
// settings leaves the arrows to start the climb, and arrows hammered as the run is lost move no
// frame on the lose screen, so Enter is still RETRY. Once it has settled, the arrows frame again.
TEST_F(KeyboardMenuPlayTest, AScreenThatComesUpTakesNoArrowsMeantForTheOneBefore) {
    const auto window = vs::play::openWindowGame(dir_, 3);
    vs::WindowGame& game = *window;
    vs::Engine& engine = game.engine();
    auto read = [&](const char* path) { return vs::readPath(engine, path); };
    auto settle = [&] {  // past the moment a new screen ignores arrows, however quick the frames
        const double until = engine.time().unscaledNow() + vs::UiFocus::kSettleSeconds + 0.1;
        while (engine.time().unscaledNow() < until) game.frame();
    };
    for (int i = 0; i < 3; ++i) game.frame();

    for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN}) tap(game, k);
    ASSERT_EQ(read("SettingsPanel.active"), true);
    settle();
    tap(game, SDLK_ESCAPE);
    ASSERT_EQ(read("SettingsPanel.active"), false);
    tap(game, SDLK_RIGHT);
    EXPECT_EQ(read("Knight.CharacterController2D.canMove"), true) << "the settings closed, the right arrow climbs";

    settle();
    vs::ObjectRef world(engine.find("World"));
    engine.findComponent<vs::Bullet>()->Lose();
    game.frame();
    ASSERT_EQ(read("LoseScreen.active"), true);
    // Still playing, the player thinks: arrows while the new screen settles (a slow machine may fit fewer in).
    const double settlesAt = engine.module<vs::Input>().focusSettlesAt;
    int taps = 0;
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN}) {
        if (engine.time().unscaledNow() + 0.1 >= settlesAt) break;
        tap(game, k);
        ++taps;
        EXPECT_EQ(vs::UiFocus::focused(engine, engine.screenSize()), nullptr) << "no frame moved on the new lose screen";
    }
    EXPECT_GE(taps, 1);
    settle();
    tap(game, SDLK_DOWN);
    EXPECT_NE(vs::UiFocus::focused(engine, engine.screenSize()), nullptr) << "settled, the arrows frame its buttons";
    vs::UiFocus::clear(engine);
    tap(game, SDLK_RETURN);
    EXPECT_FALSE(world) << "Enter with nothing framed is RETRY: the scene loaded again";
    EXPECT_EQ(read("SharePanel.active"), false);
}

}  // namespace
