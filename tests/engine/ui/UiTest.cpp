/*
 * Runs the UI widgets under Google Test: where they land on the screen, which of them a pointer or
 * key reaches, how text is edited and laid out, and which pixels get painted. Most tests share a
 * fixture holding an engine, a camera and a canvas. They add widgets to it, send UiInput points in
 * screen pixels, then read back counters, widget state or a layout. Expected positions follow one
 * mapping: a widget's position is the offset of its centre from its parent with y pointing up,
 * while screen rows count downwards. Two tests stand apart from the fixture, one loading a whole
 * scene and one checking the font files.
 */
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/EngineModules.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawUi.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScreenAnchor.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiPainter.h"

using namespace vs;

namespace {

// A tall phone screen with the game's camera letterboxed to 1080×1920 pixels in the middle.
constexpr Vec2 kScreen{1080, 2340};
// Fractions of the screen, not pixels: 0.0897 * 2340 is about 209.9 and 0.8205 * 2340 about
// 1919.97. The expected rects below count on these rounding to whole rows, so a change here or to
// kScreen shifts them all.
constexpr Rect kPhoneViewport{0, 0.0897f, 1, 0.8205f};

// Google Test builds a new fixture for each test, so object names such as "Left" can be used again
// and no focus, held control or hidden object in this engine carries over.
class UiTest : public ::testing::Test {
protected:
    // The engine reads the game's real assets, because the text tests need a font that loads.
    UiTest() : engine(EngineConfig{VS_SOURCE_ASSETS, {}, 1, true}) {
        Camera& camera = engine.create("Camera").add<Camera>();
        camera.viewport = kPhoneViewport;
        camera.fillScreen = false;  // black bands: the UI keeps to the viewport
        canvas = &engine.create("Canvas");
        canvas->add<Canvas>();
        engine.created(*canvas);
    }

    // Adds a W centred on position, relative to the parent or, when parent is null, to the canvas.
    // The object is placed and the widget sized before engine.created hears of it. The returned
    // reference points into the engine's object, so tests can go on changing the widget's fields.
    template <class W>
    W& widget(const char* name, Vec2 position, Vec2 size, Object* parent = nullptr) {
        Object& o = engine.create(name, parent ? parent : canvas);
        o.transform.setLocalPosition({position, 0});
        W& w = o.add<W>();
        w.size = size;
        engine.created(o);
        return w;
    }

    // Goes through screenRect, so a pointer test aims at wherever the widget really lies instead
    // of repeating the mapping. The point is only good for kScreen, the size that down, move and
    // up pass along.
    static Vec2 centre(const Widget& w) {
        Rect r = w.screenRect(kScreen);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // The pointer number tells fingers apart: a press, its moves and its release must use the same
    // one. The result says whether the UI took the event.
    bool down(int pointer, Vec2 p) { return UiInput::pointerDown(engine, pointer, p, kScreen); }
    bool move(int pointer, Vec2 p) { return UiInput::pointerMove(engine, pointer, p, kScreen); }
    bool up(int pointer, Vec2 p) { return UiInput::pointerUp(engine, pointer, p, kScreen); }

    Engine engine;
    // Set by the constructor; widget() falls back to it as the parent.
    Object* canvas = nullptr;
    const Vec2 nowhere{5, 5};  // inside the letterbox, on no widget
};

// Tallies a control's events, so a test can tell one press from a repeated one where held() would
// look the same. The handlers capture this, so a Counter must neither move nor go away while its
// control can still fire.
struct Counter {
    int presses = 0, releases = 0;
    void watch(OnScreenControl& c) {
        c.onPress.add([this] { ++presses; });
        c.onRelease.add([this] { ++releases; });
    }
};

// Allows a thousandth of a pixel, since the rects come out of float arithmetic.
void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

TEST_F(UiTest, CanvasMapsWidgetsIntoTheCameraViewport) {
    // The viewport rounds to rows 210..2130: 1920 pixels high, so the canvas maps 1:1.
    Widget& w = widget<Panel>("Arrow", {-220, 8}, {70, 40});
    // The viewport's centre is (540, 1170). Going 220 left and 8 up gives (320, 1162), and taking
    // off half of 70 by 40 gives the corner (285, 1142).
    expectRect(w.screenRect(kScreen), {285, 1142, 70, 40});

    // A parent's scale multiplies its children's offsets and sizes.
    Widget& holder = widget<Panel>("Holder", {100, 0}, {10, 10});
    // The holder's own offset of 100 is not scaled, but the icon's (10, 5) becomes (20, 10) and
    // its size 20 by 20. Its centre is then (540 + 100 + 20, 1170 - 10), or (660, 1160), with the
    // corner at (650, 1150).
    holder.transform().setLocalScale({2, 2, 1});
    Widget& icon = widget<Panel>("Icon", {10, 5}, {10, 10}, &holder.object());
    expectRect(icon.screenRect(kScreen), {650, 1150, 20, 20});

    // No camera: the canvas fits the whole screen (half the reference size here).
    engine.find("Camera")->setActive(false);
    // At half scale the centre (270, 480) moves by (-110, -4) to (160, 476), and half of 35 by 20
    // comes off that.
    expectRect(w.screenRect({540, 960}), {142.5f, 466, 35, 20});

    // An object outside any canvas has no mapping to the screen, so its rect is empty.
    Object& loose = engine.create("Loose");
    expectRect(loose.add<Panel>().screenRect(kScreen), {0, 0, 0, 0});
}

// With the scenery filling the screen, anchored widgets keep to the screen's edges (the viewport's
// 210-pixel bands above and below are theirs), taps find them there, the rest stays on the view.
TEST_F(UiTest, AnchoredWidgetsKeepToTheScreenEdgesWhenTheSceneryFillsIt) {
    // Undoes the fixture's setting, under which the UI would stay inside the viewport.
    engine.find("Camera")->get<Camera>()->fillScreen = true;
    struct Case {
        const char* anchor;
        Rect rect;
    };
    // The canvas is 1920 high, so 900 from its centre leaves 60 to its edge. An anchored group
    // keeps those 60 from the screen's own edge, while the plain one keeps them from the
    // viewport's, which starts at row 210. The 50 is half the button's height.
    const Case cases[] = {
        {"top", {490, 60 - 50, 100, 100}},  // 900 above the centre: 60 below the screen's top
        {"bottom", {490, 2340 - 60 - 50, 100, 100}},
        {"", {490, 210 + 60 - 50, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        Object& hud = engine.create(std::string("Hud") + c.anchor, canvas);
        // The plain case gets no ScreenAnchor at all, rather than one with no edge named.
        if (*c.anchor) hud.add<ScreenAnchor>().edge = c.anchor;
        hud.transform.setLocalPosition({0, std::string(c.anchor) == "bottom" ? -900.0f : 900.0f, 0});
        engine.created(hud);
        auto& button = widget<Button>((std::string("Button") + c.anchor).c_str(), {0, 0}, {100, 100}, &hud);
        expectRect(button.screenRect(kScreen), c.rect);
        const Vec2 centre{c.rect.x + 50, c.rect.y + 50};
        EXPECT_EQ(UiInput::widgetAt(engine, centre, kScreen), &button);
        // Leaves just the next case's button showing.
        hud.setActive(false);
    }
}

// Holds are kept per pointer. A control fires onPress when its first finger arrives and onRelease
// when its last one leaves, so the second finger on the left control adds no press and the totals
// end at 2 and 2.
TEST_F(UiTest, TwoFingersHoldLeftAndRightAndLetGoIndependently) {
    auto& left = widget<OnScreenControl>("Left", {-300, -800}, {200, 200});
    auto& right = widget<OnScreenControl>("Right", {300, -800}, {200, 200});
    Counter l, r;
    l.watch(left);
    r.watch(right);

    EXPECT_TRUE(down(1, centre(left)));
    EXPECT_TRUE(down(2, centre(right)));
    EXPECT_TRUE(left.held());
    EXPECT_TRUE(right.held());

    EXPECT_TRUE(up(1, centre(left)));
    EXPECT_FALSE(left.held());
    EXPECT_TRUE(right.held()) << "the other finger still holds it";
    move(2, centre(right) + Vec2{10, 0});
    EXPECT_TRUE(right.held());
    up(2, centre(right));
    EXPECT_FALSE(right.held());
    EXPECT_EQ(l.presses, 1);
    EXPECT_EQ(l.releases, 1);
    EXPECT_EQ(r.presses, 1);
    EXPECT_EQ(r.releases, 1);

    // Two fingers on one control: it lets go with the last.
    down(1, centre(left));
    down(2, centre(left));
    up(1, centre(left));
    EXPECT_TRUE(left.held());
    up(2, centre(left));
    EXPECT_FALSE(left.held());
    EXPECT_EQ(l.presses, 2);
    EXPECT_EQ(l.releases, 2);
}

// Unlike a button, a control follows a pointer that is already down. The left one is pressed by
// the touch and again when the finger slides back, giving 2, and the right one once on the way.
TEST_F(UiTest, APointerSlidingOffAControlReleasesItAndSlidingOnPresses) {
    auto& left = widget<OnScreenControl>("Left", {-300, -800}, {200, 200});
    auto& right = widget<OnScreenControl>("Right", {300, -800}, {200, 200});
    Counter l, r;
    l.watch(left);
    r.watch(right);

    EXPECT_FALSE(move(0, centre(left))) << "a hovering mouse presses nothing";
    EXPECT_FALSE(left.held());

    down(0, centre(left));
    move(0, nowhere);
    EXPECT_FALSE(left.held());
    move(0, centre(right));
    EXPECT_TRUE(right.held());
    move(0, centre(left));
    EXPECT_TRUE(left.held());
    EXPECT_FALSE(right.held());
    up(0, centre(left));
    EXPECT_FALSE(left.held());
    EXPECT_EQ(l.presses, 2);
    EXPECT_EQ(l.releases, 2);
    EXPECT_EQ(r.presses, 1);
    EXPECT_EQ(r.releases, 1);

    // Scripts press and release by control name.
    EXPECT_TRUE(UiInput::pressControl(engine, "jump") == false);
    // Scripts find a control by this field, not by the name of its object.
    left.control = "left";
    EXPECT_TRUE(UiInput::pressControl(engine, "left"));
    EXPECT_TRUE(left.held());
    EXPECT_TRUE(UiInput::releaseControl(engine, "left"));
    EXPECT_FALSE(left.held());
}

// A click needs both the press and the release on the same button. Leaving in between does not
// cancel it as long as the pointer is back at the release, and a press that began elsewhere never
// turns into a click.
TEST_F(UiTest, AButtonClicksOnlyWhenReleasedInsideItself) {
    auto& play = widget<Button>("Play", {0, 0}, {300, 120});
    auto& quit = widget<Button>("Quit", {0, -300}, {300, 120});
    int plays = 0, quits = 0;
    play.onClick.add([&] { ++plays; });
    quit.onClick.add([&] { ++quits; });

    struct Case {
        const char* name;
        std::vector<std::pair<char, Vec2>> steps;  // d(own), m(ove), u(p)
        int plays;
    };
    const Vec2 onPlay = centre(play), onQuit = centre(quit);
    const std::vector<Case> cases = {
        {"down and up inside", {{'d', onPlay}, {'u', onPlay}}, 1},
        {"up outside", {{'d', onPlay}, {'u', nowhere}}, 0},
        {"down outside", {{'d', nowhere}, {'u', onPlay}}, 0},
        {"out and back in", {{'d', onPlay}, {'m', nowhere}, {'m', onPlay}, {'u', onPlay}}, 1},
        {"up on another button", {{'d', onPlay}, {'u', onQuit}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters outlive each case, so they start again from zero.
        plays = quits = 0;
        for (auto [step, at] : c.steps) {
            if (step == 'd') down(3, at);
            if (step == 'm') move(3, at);
            if (step == 'u') up(3, at);
        }
        EXPECT_EQ(plays, c.plays);
        EXPECT_EQ(quits, 0);
    }

    EXPECT_TRUE(UiInput::clickButton(engine, "Quit"));
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(UiInput::clickButton(engine, "Nobody"));
    quit.interactable = false;
    EXPECT_FALSE(UiInput::clickButton(engine, "Quit"));
}

// Both buttons cover the same spot, so only sibling order and visibility decide which one gets the
// tap.
TEST_F(UiTest, TheTopmostShownWidgetTakesThePointerAndHiddenOnesNone) {
    auto& below = widget<Button>("Below", {0, 0}, {300, 120});
    auto& above = widget<Button>("Above", {0, 0}, {300, 120});
    Object& group = engine.create("Group", canvas);
    auto& control = widget<OnScreenControl>("Left", {0, -600}, {200, 200}, &group);
    int belowClicks = 0, aboveClicks = 0;
    below.onClick.add([&] { ++belowClicks; });
    above.onClick.add([&] { ++aboveClicks; });
    const Vec2 onButtons = centre(below);

    auto tap = [&](Vec2 at) {
        bool took = down(4, at);
        up(4, at);
        return took;
    };
    tap(onButtons);
    EXPECT_EQ(aboveClicks, 1) << "a later sibling draws, and so takes the pointer, on top";
    EXPECT_EQ(belowClicks, 0);

    above.object().setActive(false);
    tap(onButtons);
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 1);

    below.object().setActive(false);
    EXPECT_FALSE(tap(onButtons));
    EXPECT_EQ(belowClicks, 1);

    // Worked out while the group is still shown, then used for the touches both before and after
    // hiding it.
    const Vec2 onControl = centre(control);
    group.setActive(false);
    EXPECT_FALSE(down(5, onControl)) << "a hidden parent hides its children";
    EXPECT_FALSE(control.held());
    EXPECT_FALSE(UiInput::pressControl(engine, ""));
    // Lifts finger 5, so the next down with it starts a new touch.
    up(5, onControl);

    // Hiding a held control lets it go at the pointer's next move.
    group.setActive(true);
    down(5, onControl);
    EXPECT_TRUE(control.held());
    group.setActive(false);
    move(5, onControl);
    EXPECT_FALSE(control.held());
}

TEST_F(UiTest, TextInputTakesAnyTextWithinItsLimitAndReportsEachChange) {
    auto& field = widget<TextInput>("Name", {0, 0}, {600, 100});
    auto& other = widget<Button>("Ok", {0, -300}, {300, 120});
    int changes = 0, ends = 0;
    field.onChanged.add([&] { ++changes; });
    field.onEndEdit.add([&] { ++ends; });

    EXPECT_FALSE(UiInput::textInput(engine, "Ada")) << "nothing is focused yet";
    down(0, centre(field));
    up(0, centre(field));
    ASSERT_TRUE(field.focused());
    ASSERT_EQ(UiInput::focusedTextInput(engine), &field);

    const std::string knight = "Sir 🗡️🏰 Ä";
    EXPECT_TRUE(UiInput::textInput(engine, knight));
    EXPECT_EQ(field.text, knight);
    // Four of the x's give way to one four-byte emoji, so the text stays 1000 bytes long but has a
    // multi-byte character in its middle.
    std::string longName(1000, 'x');
    longName.replace(500, 4, "👑");
    EXPECT_NO_THROW(UiInput::textInput(engine, longName));
    EXPECT_EQ(field.text, knight + longName);
    EXPECT_EQ(changes, 2);
    // The bytes FF and C0 never occur in valid UTF-8. The input must neither throw nor store them
    // as they are.
    EXPECT_NO_THROW(UiInput::textInput(engine, "bad \xFF\xC0 bytes"));
    EXPECT_NE(field.text.find("\xEF\xBF\xBD"), std::string::npos) << "broken bytes become U+FFFD";

    // maxLength counts characters, not bytes; a text at its limit takes nothing and reports nothing.
    field.text.clear();
    field.maxLength = 4;
    changes = 0;
    // Two letters and two emoji make 4 characters, though they fill 10 bytes. The part that fits
    // is kept, "cd" is dropped, and the whole call counts as one change.
    UiInput::textInput(engine, "ab🏰🗡cd");
    EXPECT_EQ(field.text, "ab🏰🗡");
    UiInput::textInput(engine, "e");
    EXPECT_EQ(field.text, "ab🏰🗡");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(UiInput::key(engine, "backspace"));
    EXPECT_EQ(field.text, "ab🏰") << "backspace takes a whole character";
    EXPECT_EQ(changes, 2);

    EXPECT_TRUE(UiInput::key(engine, "return"));
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(UiInput::key(engine, "backspace"));

    // Clicking elsewhere drops the focus too; scripts type into the first field when none is focused.
    down(0, centre(field));
    up(0, centre(field));
    // The press alone takes the focus away and ends the edit; the release comes after the checks.
    down(0, centre(other));
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(ends, 2);
    up(0, centre(other));
    // Unlike textInput, typeText works without a focused field. The "d" is the fourth character,
    // so it just fits under maxLength.
    EXPECT_TRUE(UiInput::typeText(engine, "d"));
    EXPECT_EQ(field.text, "ab🏰d");
    field.object().setActive(false);
    EXPECT_FALSE(UiInput::typeText(engine, "e"));
}

TEST_F(UiTest, TextLayoutOfLongTextsStaysInsideItsRect) {
    // The loop adds whole 21-byte pieces, so it stops at 48 of them, or 1008 bytes.
    std::string thousand;
    while (thousand.size() < 1000) thousand += "Climb 🏰 the tower ";
    std::string manyLines;
    for (int i = 0; i < 200; ++i) manyLines += "line " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        // Refers to the strings above, which must outlive the cases.
        const std::string& text;
        const char* align;
        bool shrink;
    };
    const std::vector<Case> cases = {
        {"cut left", thousand, "left", false},        {"cut centre", thousand, "center", false},
        {"cut right", thousand, "right", false},      {"shrunk", thousand, "center", true},
        {"many lines cut", manyLines, "left", false}, {"many lines shrunk", manyLines, "left", true},
    };
    auto& text = widget<Text>("Message", {0, 0}, {400, 60});
    text.fontSize = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.text = c.text;
        text.align = c.align;
        text.shrinkToFit = c.shrink;
        const Rect r = text.screenRect(kScreen);
        // The canvas maps 1:1 on kScreen, so the layout is asked for at scale 1 and its pixelSize
        // can be held against the fontSize of 48.
        const TextLayout& layout = text.layout({r.w, r.h}, 1);
        ASSERT_GT(layout.pixelSize, 0) << "the font must be there for this to show anything";
        ASSERT_FALSE(layout.lines.empty());
        if (c.shrink) {
            EXPECT_LT(layout.pixelSize, 48);
        }
        // Line rects are relative to the widget's own corner, hence the bounds from 0 to r.w and
        // r.h. No line may hold the whole text, so each text has to be wrapped, split or cut.
        for (const TextLine& line : layout.lines) {
            EXPECT_GE(line.dst.x, 0);
            EXPECT_GE(line.dst.y, 0);
            EXPECT_LE(line.dst.x + line.dst.w, r.w + 1e-3);
            EXPECT_LE(line.dst.y + line.dst.h, r.h + 1e-3);
            EXPECT_LT(line.text.size(), c.text.size());
        }
    }
}

// Each panel has a pure colour of its own, so a single pixel tells which one was painted last at
// that point.
TEST_F(UiTest, DrawUiPaintsParentsThenChildrenInsideTheViewport) {
    auto& back = widget<Panel>("Back", {0, 0}, {400, 400});
    back.color = {1, 0, 0, 1};
    auto& front = widget<Panel>("Front", {0, 0}, {100, 100}, &back.object());
    front.color = {0, 1, 0, 1};
    // Centred on row 1170, it would run from -830 to 3170 and cover both black bands if nothing
    // clipped it to rows 210 to 2130.
    auto& tall = widget<Panel>("Tall", {-400, 0}, {100, 4000});  // reaches past the viewport
    tall.color = {0, 0, 1, 1};
    auto& hidden = widget<Panel>("Hidden", {400, 0}, {100, 100});
    hidden.color = {1, 1, 1, 1};
    hidden.object().setActive(false);
    auto& label = widget<Text>("Label", {0, 600}, {600, 120});
    label.text = "1234m 🏰";
    label.color = {1, 1, 0, 1};

    {
        Renderer renderer(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
        renderer.overlays.push_back([this](SDL_Renderer* r, const SDL_Rect& vp) { drawUi(engine, r, vp); });
        renderer.draw(engine);
        SDL_Surface* s = renderer.offscreenSurface();
        ASSERT_NE(s, nullptr);
        // Rows are s->pitch bytes apart, which may be more than width * 4. Each pixel takes four
        // bytes, of which the first three are compared as red, green and blue.
        auto pixel = [&](Vec2 p) {
            const auto* px =
                static_cast<const uint8_t*>(s->pixels) + static_cast<int>(p.y) * s->pitch + static_cast<int>(p.x) * 4;
            return std::array<int, 3>{px[0], px[1], px[2]};
        };
        using Rgb = std::array<int, 3>;
        EXPECT_EQ(pixel(centre(front)), (Rgb{0, 255, 0}));
        // 150 from the centre is past the front panel, which reaches 50, and still inside the back
        // one, which reaches 200.
        EXPECT_EQ(pixel(centre(back) + Vec2{150, 0}), (Rgb{255, 0, 0}));
        EXPECT_EQ(pixel(centre(tall)), (Rgb{0, 0, 255}));
        EXPECT_EQ(pixel({centre(tall).x, 100}), (Rgb{0, 0, 0})) << "the letterbox stays clear";
        EXPECT_NE(pixel(centre(hidden)), (Rgb{255, 255, 255}));

        const Rect r = label.screenRect(kScreen);
        // Counts only pure yellow pixels, so blended glyph edges add nothing. The limit of 100
        // asks for real strokes without tying the test to exact glyph shapes.
        int inked = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                inked += pixel({static_cast<float>(x), static_cast<float>(y)}) == Rgb{255, 255, 0} ? 1 : 0;
        EXPECT_GT(inked, 100) << "the label's text is drawn";
    }
    // Comes after the block has destroyed the renderer, since SDL textures belong to the renderer
    // that made them and go with it.
    forgetUiTextures();
}

TEST(UiScene, EveryWidgetLoadsByNameAndItsEventsReachTheirTargets) {
    // Comes before the load, as the scene names its component types and they must be registered to
    // be found.
    registerEngineTypes();
    FullEngine engine(EngineConfig{VS_FIXTURES "/ui", {}, 1, true});
    ASSERT_NO_THROW(engine.loadSceneNow("menu"));
    auto* field = engine.find("Name")->get<TextInput>();
    auto* bar = engine.find("Bar")->get<Slider>();
    ASSERT_TRUE(field && bar);
    EXPECT_EQ(field->maxLength, 12);
    EXPECT_EQ(engine.find("Title")->get<Text>()->align, "left");

    // No line here focuses the field or sets the bar's value. Both results have to come out of the
    // loaded scene, where the click leads to the focus.
    EXPECT_TRUE(UiInput::clickButton(engine, "Go"));
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(UiInput::typeText(engine, "Ada"));
    EXPECT_TRUE(UiInput::key(engine, "return"));
    EXPECT_EQ(bar->value, 7);
    EXPECT_TRUE(UiInput::pressControl(engine, "left"));
    EXPECT_TRUE(engine.find("Left")->get<OnScreenControl>()->held());
}

}  // namespace

namespace {

// Each engine reads fonts from its own assets: one made and gone before, with assets that hold
// no fonts, leaves this one's text as it was.
TEST_F(UiTest, AnotherEnginesAssetsLeaveThisOnesFontsAlone) {
    { FullEngine other(EngineConfig{VS_FIXTURES "/core", {}, 1, true}); }
    // Stays alive during the layout, so the test covers an engine already destroyed as well as one
    // living next to the fixture's, both made after it.
    FullEngine alongside(EngineConfig{VS_FIXTURES "/core", {}, 1, true});
    auto& text = widget<Text>("Message", {0, 0}, {400, 60});
    text.text = "Height";
    const Rect r = text.screenRect(kScreen);
    EXPECT_GT(text.layout({r.w, r.h}, 1).pixelSize, 0);
}

TEST(UiFonts, TheGameShipsItsFontInAssetsAndNeedsNoSystemPath) {
    for (const std::string& font : {std::string(vs::Text::kDefaultFont), vs::TextInput().font}) {
        SCOPED_TRACE(font);
        // Checked first because joining an absolute path with / drops the left side. The file
        // checks below could then pass on a font outside the assets.
        EXPECT_TRUE(std::filesystem::path(font).is_relative()) << "a name under assets/, not a system path";
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(VS_SOURCE_ASSETS) / font));
        // Being there is not enough: the file must also open as a font, here at size 24.
        EXPECT_NE(vs::uiFont((std::filesystem::path(VS_SOURCE_ASSETS) / font).string(), 24), nullptr);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(VS_SOURCE_ASSETS) / "fonts" / "LICENSE-DejaVu.txt"));
}

}  // namespace
