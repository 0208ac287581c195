// A whole run played with a controller through the real window loop (SDL's offscreen video
// driver and a virtual controller): A starts it, the stick fires the knight up, unplugging pauses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <SDL.h>

#include "app/Window.h"
#include "engine/core/Engine.h"
#include "engine/data/Path.h"
#include "tests/play/PlayRun.h"
#include "tests/play/WindowGameRun.h"
#include "tests/support/Settle.h"

namespace {

using ControllerPlayTest = vs::play::PlayRun;
using nlohmann::json;

TEST_F(ControllerPlayTest, AVirtualControllerStartsTheRunFiresTheKnightUpAndPausesWhenUnplugged) {
    // The offscreen window never holds the keyboard focus, and SDL drops a background program's
    // controller events: here the window counts as in front.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const auto window = vs::play::openWindowGame(dir_, 3);
    vs::WindowGame& game = *window;
    vs::Engine& engine = game.engine();
    auto read = [&](const char* path) { return vs::readPath(engine, path); };
    // Frames at the real frame time until the game shows what is wanted, 3 s at most. Counted in
    // time, not frames: the offscreen driver paces nothing, so a frame may take a millisecond.
    auto until = [&](const std::function<bool()>& done) {
        return vs::test::settleUntil(
            done, std::chrono::seconds(3), [&] { EXPECT_TRUE(game.frame()); }, std::chrono::milliseconds(0));
    };

    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    for (int i = 0; i < 3; ++i) game.frame();  // plugged in: the game opens it
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_TRUE(pad) << "opened by the game";
    ASSERT_EQ(read("Knight.CharacterController2D.canMove"), false) << "on the start menu";

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    game.frame();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    EXPECT_TRUE(until([&] { return read("Knight.CharacterController2D.canMove") == true; })) << "A pressed START";
    const float startY = read("Knight.position")[1].get<float>();

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_TRUE(until([&] { return read("Knight.position")[1].get<float>() > startY + 2; }))
        << "the stick held right fires him upward";
    EXPECT_LT(read("Player.Bullet.bullets").get<int>(), read("Player.Bullet.maxBullets").get<int>()) << "shots were fired";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    game.frame();
    ASSERT_EQ(read("World.World.isPaused"), false);

    SDL_JoystickDetachVirtual(index);
    EXPECT_TRUE(until([&] { return read("World.World.isPaused") == true; })) << "unplugged mid-run: paused";
    EXPECT_EQ(read("PauseMenu.active"), true);
    for (int i = 0; i < 10; ++i) game.frame();
    EXPECT_EQ(read("World.World.isPaused"), true) << "and it stays paused for the player to resume";
}

}  // namespace
