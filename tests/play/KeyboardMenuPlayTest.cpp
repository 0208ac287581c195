// The start menu driven by the keyboard alone through the real window loop (SDL's offscreen
// video driver): every button is reachable, and the arrows still fire once the climb is on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <SDL.h>

#include "app/Window.h"
#include "engine/core/Engine.h"
#include "engine/data/Path.h"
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

}  // namespace
