// Game controllers through SDL's virtual joystick: plugged in, played, unplugged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/input/GamePads.h"

using namespace vs;

namespace {

class GamePadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver that the environment has already chosen.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    // Ends SDL after each test, so no virtual controller is carried into the next.
    void TearDown() override { SDL_Quit(); }

    // A virtual controller, as one plugged into the machine.
    int plugIn() {
        // This is a device index, not the instance id by which SDL finds an open joystick; the
        // test converts it.
        int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }
    // Everything SDL has to say now, through the pads.
    std::vector<PadAction> drain() {
        // Takes in what was set on the virtual device and queues it as events; one event may give
        // several actions, kept in order.
        SDL_JoystickUpdate();
        std::vector<PadAction> out;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            for (const PadAction& a : pads.handle(e)) out.push_back(a);
        return out;
    }
    static std::string describe(const std::vector<PadAction>& actions) {
        std::string s;
        for (const PadAction& a : actions) {
            // Indexed by the value of kind, so the order must match that enum. An action with a
            // key reads "hold right;", one without reads "pause;".
            static const char* names[] = {"hold", "release", "confirm", "back", "pause", "lost"};
            s += std::string(names[static_cast<int>(a.kind)]) + (a.key.empty() ? "" : " " + a.key) + ";";
        }
        return s;
    }
    GamePads pads;
};

TEST_F(GamePadsTest, APluggedControllerSteersConfirmsAndLetsGoWhenUnplugged) {
    int index = plugIn();
    drain();
    ASSERT_EQ(pads.connected(), 1) << "hot-plugged: opened as it came";
    // SDL finds a joystick by instance id only once it is open, so this has to follow the drain in
    // which pads opens it.
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_TRUE(j);

    struct Step {
        const char* what;
        int button;  // -1: the stick
        int value;
        const char* expected;
    };
    // Steps build on each other: a release is reported because the step before it held that
    // direction. On an axis from -32768 to 32767, -8000 is still rest and -30000 is left. The last
    // step leaves left held for the unplugging.
    const Step steps[] = {
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1, "hold right;"},
        {"d-pad right let go", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, "release right;"},
        {"stick in the dead zone", -1, -8000, ""},
        {"stick left", -1, -30000, "hold left;"},
        {"stick back to rest", -1, 0, "release left;"},
        {"A", SDL_CONTROLLER_BUTTON_A, 1, "confirm;"},
        {"A up", SDL_CONTROLLER_BUTTON_A, 0, ""},
        {"B", SDL_CONTROLLER_BUTTON_B, 1, "back;"},
        {"Start", SDL_CONTROLLER_BUTTON_START, 1, "pause;"},
        {"d-pad left held", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1, "hold left;"},
    };
    for (const Step& s : steps) {
        if (s.button >= 0)
            SDL_JoystickSetVirtualButton(j, s.button, static_cast<Uint8>(s.value));
        else
            SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(s.value));
        // The whole text is compared, so an extra action fails the step as a missing one does.
        EXPECT_EQ(describe(drain()), s.expected) << s.what;
    }

    // Detaching while left is held must give the release first, or the direction would stay
    // pressed with no controller to let it go.
    SDL_JoystickDetachVirtual(index);
    EXPECT_EQ(describe(drain()), "release left;lost;") << "what it held is let go, then the run hears it went";
    EXPECT_EQ(pads.connected(), 0);
}

}  // namespace
