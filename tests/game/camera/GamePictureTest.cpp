// The gameplay scene's picture on windows of many shapes: where it lands and at what scale, and
// that a pointer at the centre of a button as it is drawn presses that button.
#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenViewport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawUi.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiPainter.h"
#include "game/run/SettingsScreen.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

// Lets a unique_ptr own an SDL surface: the free function runs once when the pointer goes, and not
// for a null one.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Call open() before the other helpers: they read the window size it stores, which is 0 by 0 until
// then.
class GamePicture : public GameFixture {
protected:
    // The settings and the screen size are written before the scene loads, so its components start
    // with them. Tests call this again for each window in a loop, and each call loads the scene
    // afresh, so objects are looked up by name after it and not kept across calls.
    void open(int w, int h, bool pixelPerfect = true) {
        engine->settings().setInt("tutorialShown", 1);
        engine->settings().setInt("pixelPerfect", pixelPerfect ? 1 : 0);
        engine->setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        engine->loadSceneNow("gameplay");
        engine->startPending();
        engine->frame(kFrame);
        screenW_ = w;
        screenH_ = h;
    }
    Vec2 screen() const { return {static_cast<float>(screenW_), static_cast<float>(screenH_)}; }
    // Worked out anew from the main camera at each call, so it follows a change of the
    // pixel-perfect switch without another open().
    ScreenViewport fit() { return fitScreenViewport(Camera::main(*engine), screenW_, screenH_); }

    // The screen as the window draws it: the world, then the UI.
    Surface draw() {
        // Each call builds its own renderer at the window's size, and the UI overlay has to be
        // added before the draw to be part of the picture.
        Renderer renderer(screenW_, screenH_);
        addUiOverlay(renderer, *engine);
        renderer.draw(*engine);
        // Duplicated because the offscreen surface belongs to the local renderer, while the caller
        // keeps the picture after that renderer is gone.
        Surface copy(SDL_DuplicateSurface(renderer.offscreenSurface()));
        forgetUiTextures();
        return copy;
    }
    // What the object draws: the pixels that change when it is hidden (inclusive edges).
    struct Box {
        int left, top, right, bottom;
        // The edges are inclusive, hence the + 1: pixels 10 to 13 cover the span from 10 to 14,
        // and (10 + 13 + 1) / 2 gives its middle, 12.
        Vec2 centre() const { return {(left + right + 1) / 2.0f, (top + bottom + 1) / 2.0f}; }
    };
    // Draws twice with no frame stepped in between, so animation and movement stand still and the
    // two pictures differ just by the hidden object. It is made active again before the pixels are
    // compared.
    Box drawn(const char* name) {
        Object& o = object(name);
        Surface shown = draw();
        o.setActive(false);
        Surface hidden = draw();
        o.setActive(true);
        // Starts inside out, so the first differing pixel sets all four edges. If nothing differs
        // it stays this way and the check below fails, but the box is still returned, and its
        // centre is then the middle of the window.
        Box box{screenW_, screenH_, -1, -1};
        for (int y = 0; y < screenH_; ++y) {
            // Rows are stepped by the pitch in bytes, which may be more than the width times the
            // pixel size. Reading them as uint32_t relies on four bytes a pixel.
            const auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch);
            const auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(hidden->pixels) + y * hidden->pitch);
            for (int x = 0; x < screenW_; ++x)
                if (a[x] != b[x])
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        }
        EXPECT_GE(box.right, 0) << name << " is drawn";
        return box;
    }
    // A pointer just inside each edge of the drawn button finds that button, not a neighbour or nothing.
    void expectHitsAllOver(const char* name, const Box& box) {
        // Compared by address below, so a hit on a different widget lying over the button fails as
        // well as a miss.
        const Widget* button = object(name).get<Widget>();
        const Vec2 c = box.centre();
        // Far enough inside that an edge pixel is not in question. The drawn box must be more than
        // 5 pixels across, or the points would fall outside it.
        const float in = 2.5f;
        for (Vec2 at : {Vec2{box.left + in, c.y}, Vec2{box.right - in, c.y}, Vec2{c.x, box.top + in}, Vec2{c.x, box.bottom - in}})
            EXPECT_EQ(UiInput::widgetAt(*engine, at, screen()), button) << name << " at " << at.x << ", " << at.y;
    }
    // Press and release share one pointer id and one point with no frame between, so what the
    // tests check straight after a tap has to happen within these two calls.
    void tap(Vec2 at) {
        UiInput::pointerDown(*engine, 1, at, screen());
        UiInput::pointerUp(*engine, 1, at, screen());
    }
    int screenW_ = 0, screenH_ = 0;
};

struct Window {
    const char* name;
    int w, h;
    bool pixelPerfect;
    // The expected picture in window pixels: its top left corner, its size, and the whole number
    // of screen pixels to a world pixel, 0 when the scale is not a whole one.
    int x, y, pictureW, pictureH, wholeScale;
};
void PrintTo(const Window& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class Windows : public GamePicture, public ::testing::WithParamInterface<Window> {};

TEST_P(Windows, ThePictureIsTheLargestWholeMultipleOfTheViewThatFits) {
    const Window& c = GetParam();
    open(c.w, c.h, c.pixelPerfect);
    const ScreenViewport v = fit();
    // Phone as an example: 1080 / 225 and 1920 / 400 are both 4.8, so the scale is 4 and the
    // picture 900 by 1600. The rest is split between the sides: (1080 - 900) / 2 = 90 and (1920 -
    // 1600) / 2 = 160.
    EXPECT_EQ((std::array{v.x, v.y, v.w, v.h, v.wholeScale}), (std::array{c.x, c.y, c.pictureW, c.pictureH, c.wholeScale}));
    const Rect ui = Canvas::viewportPixels(*engine, screen());
    // Plain equality is enough, as whole numbers of this size are exact in a float.
    EXPECT_EQ((std::array{ui.x, ui.y, ui.w, ui.h}),
              (std::array<float, 4>{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.pictureW),
                                    static_cast<float>(c.pictureH)}))
        << "the UI is laid out in the same rectangle";
}

// The view is 400 world pixels high (12.5 units each way) and 225 wide at 9:16.
INSTANTIATE_TEST_SUITE_P(Rows, Windows,
                         ::testing::Values(Window{"Phone", 1080, 1920, true, 90, 160, 900, 1600, 4},
                                           Window{"PhoneFilledWhenOff", 1080, 1920, false, 0, 0, 1080, 1920, 0},
                                           Window{"SmallPhone", 720, 1280, true, 22, 40, 675, 1200, 3},
                                           Window{"TallPhone", 1080, 2340, true, 90, 370, 900, 1600, 4},
                                           Window{"Square", 1000, 1000, true, 275, 100, 450, 800, 2},
                                           Window{"Desktop", 1920, 1080, true, 735, 140, 450, 800, 2},
                                           Window{"Small", 300, 500, true, 37, 50, 226, 400, 1},
                                           Window{"BelowOneToOneFitsBest", 200, 300, true, 16, 0, 168, 300, 0},
                                           Window{"ExactSixTimes", 1350, 2400, true, 0, 0, 1350, 2400, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GamePicture, APointerAtAButtonsDrawnCentrePressesItInOddWindows) {
    // None of these is a whole multiple of the view. 1001x1777 takes scale 4, a picture of
    // 900x1600, and the 101 and 177 pixels left over cannot be halved evenly, which is where
    // drawing and hit testing could round apart.
    for (auto [w, h] : {std::array{1001, 1777}, std::array{333, 607}, std::array{1919, 1079}, std::array{777, 1001}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open(w, h);
        // Must hold before the tap, or the last check would prove nothing. The previous window's
        // pass ended with the run on, so this also shows that open() began afresh.
        ASSERT_FALSE(controller().canMove);
        // These are hit-tested but not pressed, so nothing they do can come between here and
        // START.
        for (const char* button : {"JetpackButton", "SettingsButton", "PrivacyButton"}) expectHitsAllOver(button, drawn(button));
        tap(drawn("StartButton").centre());
        EXPECT_TRUE(controller().canMove) << "START pressed: the run is on";
    }
}

TEST_F(GamePicture, TheNameFieldAndTheOnScreenControlsAreTouchedWhereTheyAreDrawn) {
    for (auto [w, h] : {std::array{1001, 1777}, std::array{1919, 1079}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open(w, h);
        tap(drawn("ChangeNameButton").centre());
        ASSERT_TRUE(shown("NameInput")) << "the name panel opened";
        // Cleared before measuring, so that the typing focus checked below has to come from the
        // tap on the field.
        UiFocus::clear(*engine);
        const Box field = drawn("NameInput");
        expectHitsAllOver("NameInput", field);
        tap(field.centre());
        EXPECT_EQ(UiInput::focusedTextInput(*engine), object("NameInput").get<TextInput>()) << "the field takes typing";
        ASSERT_TRUE(UiInput::typeText(*engine, "Ada"));
        tap(drawn("NameOkButton").centre());
        EXPECT_FALSE(shown("NameInput")) << "OK closed it";

        world().GameStart();
        engine->frame(kFrame);
        for (const char* name : {"LeftControl", "RightControl"}) {
            // Measured before the finger goes down: drawn() switches the control off and on, which
            // would otherwise fall between the press and the held() check.
            const Box box = drawn(name);
            expectHitsAllOver(name, box);
            UiInput::pointerDown(*engine, 2, box.centre(), screen());
            EXPECT_TRUE(object(name).get<OnScreenControl>()->held()) << name << " held by the finger on it";
            UiInput::pointerUp(*engine, 2, box.centre(), screen());
            EXPECT_FALSE(object(name).get<OnScreenControl>()->held());
        }
    }
}

TEST_F(GamePicture, ThePixelPerfectSwitchIsPressedWhereItIsDrawnInEitherPicture) {
    open(1001, 1777);
    SettingsScreen& settings = *object("World").get<SettingsScreen>();
    settings.Open();
    // A copy taken before the switch is pressed, to compare the later picture with. min(1001 /
    // 225, 1777 / 400) is about 4.4, so the scale is 4 and the width 900.
    const ScreenViewport whole = fit();
    ASSERT_EQ(whole.wholeScale, 4);
    tap(drawn("PixelPerfectToggle").centre());
    EXPECT_EQ(settings.value("pixelPerfect"), 0);
    EXPECT_FALSE(Camera::main(*engine)->pixelPerfect);
    EXPECT_GT(fit().w, whole.w) << "the picture fills the width again";
    // Measured again and not reused: the picture has changed its scale, and the button has moved
    // with it.
    tap(drawn("PixelPerfectToggle").centre());
    EXPECT_EQ(settings.value("pixelPerfect"), 1) << "and back, from where it is drawn now";
    EXPECT_EQ(fit().wholeScale, 4);
}

TEST_F(GamePicture, ADamagedPixelPerfectValueFallsBackToOnWithOneWarning) {
    // Opened before the scene loads, so that a warning given during loading is caught.
    LogCapture log;
    // open() would overwrite this text with a number, so the test goes through the same steps by
    // hand.
    engine->settings().setString("pixelPerfect", "sharp");
    engine->settings().setInt("tutorialShown", 1);
    engine->setScreenSize({1080, 1920});
    engine->loadSceneNow("gameplay");
    engine->startPending();
    engine->frame(kFrame);
    // fit() reads these, and without open() nobody else sets them.
    screenW_ = 1080;
    screenH_ = 1920;
    EXPECT_TRUE(Camera::main(*engine)->pixelPerfect);
    EXPECT_EQ(fit().wholeScale, 4);
    EXPECT_EQ(log.countStartingWith("warning: settings: \"pixelPerfect\""), 1);
}

}  // namespace
