/*
 * Checks the way from a PNG to a pixel on the screen. The sprite library cuts sheets into frames,
 * the animator picks which frame a sprite renderer shows, and the renderer draws the camera's view
 * into an offscreen surface that is read back pixel by pixel. Changes to a scene show only after
 * another draw(), so the drawing tests set up, draw and then probe. A camera of size 5 shows 10
 * world units, which is 160 world pixels at 16 to the unit; the expected pixel positions follow
 * from that.
 */
#include <array>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/EngineModules.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Schema.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RegisterRender.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenViewport.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/LogCapture.h"

using namespace vs;

namespace {

// The fixtures directory doubles as an assets directory: its sprites/ holds tiny sheets.
EngineConfig fixtureConfig() { return EngineConfig{.assetsDir = VS_FIXTURES}; }

using Rgb = std::array<int, 3>;
// The cameras here have a blue background, so blue means the view with nothing on it, while black
// means outside the view.
constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// Reads what the last draw() left, with y counted from the top. Rows are pitch bytes apart, which
// need not equal width times 4. The position is not checked, so callers must stay on the surface;
// alpha is dropped.
Rgb pixelAt(Renderer& renderer, int x, int y) {
    SDL_Surface* s = renderer.offscreenSurface();
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;  // RGBA32 bytes
    return {p[0], p[1], p[2]};
}

// The viewport is in fractions of the screen with y from the bottom. The camera comes back by
// reference, so a test can change its fields before drawing.
Camera& addCamera(Engine& engine, float orthographicSize, Rect viewport = {0, 0, 1, 1}) {
    Camera& camera = engine.create("Camera").add<Camera>();
    camera.orthographicSize = orthographicSize;
    camera.viewport = viewport;
    camera.background = {0, 0, 1, 1};
    return camera;
}

// The sprite comes from the engine's own library and is set before created() is called. Colour,
// order and transform can still be changed through the returned reference.
SpriteRenderer& addSprite(Engine& engine, const char* sprite, Vec3 position) {
    Object& o = engine.create(sprite);
    o.transform.setPosition(position);
    SpriteRenderer& r = o.add<SpriteRenderer>();
    r.sprite = engine.module<SpriteLibrary>().sprite(sprite);
    engine.created(o);
    return r;
}

// ---- sprite library

TEST(SpriteLibrary, SheetFramesAndWholeImagesHaveTheirRectsAndPivots) {
    // The rect is in image pixels and the pivot in fractions of the frame, with y going up: 0.75
    // is a quarter down from the top.
    struct Case {
        const char* name;
        int x, y, w, h;
        Vec2 pivot;
        float pixelsPerUnit;
    };
    const Case cases[] = {
        {"hero/a", 0, 0, 4, 4, {0.5f, 0}, 8},
        {"hero/b", 4, 0, 2, 4, {0.25f, 0.75f}, 8},
        {"hero/c", 6, 1, 2, 3, {0.5f, 0.5f}, 8},     // no pivot given: the centre
        {"halves", 0, 0, 16, 16, {0.5f, 0.5f}, 16},  // no sheet: the whole PNG
    };
    // The library is used alone here, given only the directory, with no engine around it.
    SpriteLibrary library(VS_FIXTURES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite s = library.sprite(c.name);
        ASSERT_TRUE(s.valid());
        EXPECT_EQ(s.frame->name, c.name);
        EXPECT_EQ((std::array{s.frame->x, s.frame->y, s.frame->w, s.frame->h}), (std::array{c.x, c.y, c.w, c.h}));
        EXPECT_EQ(s.frame->pivot, c.pivot);
        EXPECT_EQ(s.frame->pixelsPerUnit, c.pixelsPerUnit);
    }
    // Frames cut from one sheet refer to the same image.
    EXPECT_EQ(library.sprite("hero/a").frame->image, library.sprite("hero/b").frame->image);
}

TEST(SpriteLibrary, ImagePixelsCountFromTheBottomLeftWithExactChannels) {
    SpriteLibrary library(VS_FIXTURES);
    Image image = library.image("sprites/pixels");  // 3x2; the bottom row was written last in the file
    ASSERT_EQ(image.width(), 3);
    ASSERT_EQ(image.height(), 2);
    // Channels are compared exactly as byte / 255. Colours with low alpha, such as 200, 100, 50 at
    // 25, must come back as stored, not multiplied by the alpha.
    auto rgba = [](int r, int g, int b, int a) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; };
    EXPECT_EQ(image.pixel(0, 0), rgba(10, 20, 30, 40));
    EXPECT_EQ(image.pixel(2, 0), rgba(1, 2, 3, 4));
    EXPECT_EQ(image.pixel(1, 1), rgba(200, 100, 50, 25));
    EXPECT_EQ(image.pixel(2, 1), rgba(7, 77, 177, 254));
    // Just past the right edge and just below the bottom, a read gives transparent black instead
    // of failing.
    EXPECT_EQ(image.pixel(3, 0), (Color{0, 0, 0, 0}));
    EXPECT_EQ(image.pixel(0, -1), (Color{0, 0, 0, 0}));
}

TEST(SpriteLibrary, UnknownOrFaultyNamesThrowLoadErrorsNamingThem) {
    struct Case {
        std::string name;
        bool isImage;
        // Pieces of text that must all be in the message, so the wording around them may change.
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"hero/nope", false, {"'nope'", "hero"}},
        {"ghost/idle_0", false, {"ghost/idle_0"}},
        {"nothing", false, {"nothing"}},
        {"oversize/big", false, {"'big'", "outside", "oversize.png"}},            // rect past the image's edge
        {"wrapping/low", false, {"'low'", "outside"}},                            // a corner near INT_MAX: its sum must not wrap
        {"cut_short/a", false, {"cut_short.png", "cannot be read as an image"}},  // the sheet's PNG, not its .json
        {"../hero", false, {"../hero"}},
        {"patterns/none", true, {"patterns/none"}},
        {"sprites/giant", true, {"giant.png", "99999x99999"}},  // refused from its header, never decoded
        {"not_png", false, {"not_png.png", "not a PNG"}},       // a BMP by content: no other decoder is tried
        {"huge_number/a", false, {"huge_number.json", "1e999"}},
        {"/etc/hero", false, {"invalid sprite name", "/etc/hero"}},
        {std::string(300, 'a') + "/b", false, {"invalid sprite name"}},
        {"sprites/../../etc", true, {"invalid image name"}},
    };
    // One library serves all the cases, so a failed load must not spoil the ones after it.
    SpriteLibrary library(VS_FIXTURES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // image() and sprite() return different types; casting both to void lets them stand in
            // one conditional expression.
            c.isImage ? (void)library.image(c.name) : (void)library.sprite(c.name);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const LoadError& e) {
            for (auto& m : c.mentions) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
    }
}

TEST(SpriteLibrary, AnimatorStatesReadFromSceneJsonAndNameTheFileOnAFault) {
    // The types must be registered before the registry can find "Animator" below.
    registerRenderTypes();
    FullEngine engine(fixtureConfig());
    Object& o = engine.create("Hero");
    Animator& animator = o.add<Animator>();
    const TypeInfo* type = Registry::global().find("Animator");
    ASSERT_NE(type, nullptr);
    // The context carries the file, object and key, from which a load error can say where the
    // fault is.
    LoadContext ctx(engine, "tower.json");
    ctx.object = "Hero";
    ctx.key = "states";
    // Calls the reader registered for this one field, so the states are parsed without loading a
    // whole scene.
    type->field("states")->read(
        animator,
        json::parse(R"([{"name": "run", "frames": ["hero/a", "hero/c"], "fps": 12, "loop": false, "when": ["!Falling"]}])"), ctx);
    ASSERT_EQ(animator.states.size(), 1u);
    const AnimState& run = animator.states[0];
    // The frame names in the JSON have already become sprites, equal to those the library hands
    // out.
    EXPECT_EQ(run.frames,
              (std::vector{engine.module<SpriteLibrary>().sprite("hero/a"), engine.module<SpriteLibrary>().sprite("hero/c")}));
    EXPECT_EQ(run.fps, 12);
    EXPECT_FALSE(run.loop);
    EXPECT_EQ(run.when, std::vector<std::string>{"!Falling"});

    try {
        // The sheet "hero" exists but has no frame "zz", so the message must name both the scene
        // file and the frame.
        type->field("states")->read(animator, json::parse(R"([{"frames": ["hero/zz"]}])"), ctx);
        ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("tower.json"), std::string::npos) << what;
        EXPECT_NE(what.find("'zz'"), std::string::npos) << what;
    }
}

// ---- animator

struct AnimatorTest : ::testing::Test {
    // Members are initialised in the order they are declared: the hero needs the engine, its
    // components need the hero, and the sprites need the engine's library. Keep this order.
    FullEngine engine{fixtureConfig()};
    Object& hero = engine.create("Hero");
    SpriteRenderer& renderer = hero.add<SpriteRenderer>();
    Animator& animator = hero.add<Animator>();
    Sprite a = engine.module<SpriteLibrary>().sprite("hero/a");
    Sprite b = engine.module<SpriteLibrary>().sprite("hero/b");
    Sprite c = engine.module<SpriteLibrary>().sprite("hero/c");

    // Call this after filling in the states. The frame of zero seconds lets the animator choose a
    // state and show its first frame without any time passing.
    void start() {
        engine.created(hero);
        engine.frame(0);
    }
};

TEST_F(AnimatorTest, PicksTheFirstStateWhoseConditionsAllHold) {
    // The order is the priority. "idle" has no conditions and so always holds; placed any earlier
    // it would hide the states after it.
    animator.states = {
        {"run", {a}, 8, true, {"Running", "!Falling"}},
        {"fall", {b}, 8, true, {"Falling"}},
        {"idle", {c}, 8, true, {}},
    };
    start();
    struct Case {
        bool running, falling;
        std::string state;
        Sprite shown;
    };
    // With both flags set, "run" fails on "!Falling" and the choice moves on to "fall".
    const Case cases[] = {{false, false, "idle", c}, {true, false, "run", a}, {true, true, "fall", b}, {false, true, "fall", b}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        animator.setBool("Running", k.running);
        animator.setBool("Falling", k.falling);
        engine.frame(0.01f);
        EXPECT_EQ(animator.currentState(), k.state);
        EXPECT_EQ(renderer.sprite, k.shown);
    }
    // A flag that was never set reads as false.
    EXPECT_FALSE(animator.getBool("NeverSet"));
}

TEST_F(AnimatorTest, APlayedStateStaysUntilAnotherIsPlayed) {
    // "hurt" asks for a flag that nothing sets, so only play() can reach it.
    animator.states = {{"run", {a}, 8, true, {"Running"}}, {"idle", {b}, 8, true, {}}, {"hurt", {c}, 8, false, {"Never"}}};
    animator.setBool("Running", true);
    start();
    EXPECT_EQ(animator.currentState(), "run");
    animator.play("hurt");
    // 0.3 seconds at 8 fps is more than two frame lengths. "hurt" has one frame and does not loop,
    // yet it must not give way to "run", whose condition still holds.
    for (int i = 0; i < 3; ++i) engine.frame(0.1f);
    EXPECT_EQ(animator.currentState(), "hurt");
    EXPECT_EQ(renderer.sprite, c);
    // Left to its conditions, the animator would now choose "idle".
    animator.setBool("Running", false);
    animator.play("run");  // held even though its condition no longer holds
    engine.frame(0.1f);
    EXPECT_EQ(animator.currentState(), "run");
    EXPECT_EQ(renderer.sprite, a);
    animator.play("missing");  // unknown: a warning, the state stays
    EXPECT_EQ(animator.currentState(), "run");
}

TEST_F(AnimatorTest, SpeedScalesFrameAdvanceAndAStateChangeRestartsTheClock) {
    // "fall" comes first but waits for its flag, so "spin" plays until the flag is set. Its frames
    // start with c, which tells a restarted clock from one that ran on.
    animator.states = {{"fall", {c, b}, 10, true, {"Falling"}}, {"spin", {a, b, c}, 10, true, {}}};
    animator.speed = 2;
    start();
    EXPECT_EQ(renderer.sprite, a);
    engine.frame(0.1f);  // 10 fps x speed 2: two frames on
    EXPECT_EQ(renderer.sprite, c);
    // Two more frames make 4, and 4 modulo 3 is index 1, which is b.
    engine.frame(0.1f);  // and round the loop
    EXPECT_EQ(renderer.sprite, b);
    animator.setBool("Falling", true);
    engine.frame(0.1f);
    // The time of the frame that changes the state does not count towards the new one; at this
    // speed it would have moved on two frames.
    EXPECT_EQ(renderer.sprite, c);  // the first frame of the new state
    animator.speed = 0.5f;
    // At half speed 0.1 seconds is 0.1 x 10 x 0.5 = half a frame, so the picture changes only
    // after the second call.
    engine.frame(0.1f);
    EXPECT_EQ(renderer.sprite, c);
    engine.frame(0.1f);
    EXPECT_EQ(renderer.sprite, b);
}

TEST_F(AnimatorTest, ANonLoopingStateHoldsItsLastFrame) {
    animator.states = {{"land", {a, b, c}, 10, false, {}}};
    start();
    // Two seconds at 10 fps is 20 frame lengths for three frames, so the index has to stop at the
    // last one.
    for (int i = 0; i < 20; ++i) engine.frame(0.1f);
    EXPECT_EQ(renderer.sprite, c);
}

// ---- renderer (offscreen, software)

TEST(Renderer, ASpriteLandsAtItsScreenPixelInsideTheViewportBands) {
    FullEngine engine(fixtureConfig());
    // 200 px tall, viewport 0.82 high from 0.1: black bands of 16 px above and 20 px below.
    addCamera(engine, 5, {0, 0.1f, 1, 0.82f}).fillScreen = false;
    // The colour multiplies the white sprite: half of 255 in green comes out as 128.
    addSprite(engine, "white", {2, 1, 0}).color = {1, 0.5f, 0, 1};
    Renderer renderer(160, 200);
    renderer.draw(engine);

    const Rgb orange{255, 128, 0};
    // The view is 156x160 world pixels scaled by ~1.025 into 160x164 screen pixels; the sprite
    // (16 px, centred at world pixel (32, 16)) covers about x 105..120, y 74..89.
    EXPECT_EQ(pixelAt(renderer, 112, 81), orange);
    // This probe and the next sit near opposite corners of the sprite, so a shift or a wrong size
    // of a few pixels shows up.
    EXPECT_EQ(pixelAt(renderer, 106, 75), orange);
    EXPECT_EQ(pixelAt(renderer, 119, 88), orange);
    // Just below the sprite, then just to its left, the background must show.
    EXPECT_EQ(pixelAt(renderer, 112, 93), kBlue);
    EXPECT_EQ(pixelAt(renderer, 100, 81), kBlue);
    EXPECT_EQ(pixelAt(renderer, 20, 100), kBlue);
    // The view takes rows 16 to 179: 20 px below and 16 px above leave 164. The rows on both sides
    // of each border are read at the left, middle and right.
    for (int x : {0, 80, 159}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(pixelAt(renderer, x, 15), kBlack);
        EXPECT_EQ(pixelAt(renderer, x, 16), kBlue);
        EXPECT_EQ(pixelAt(renderer, x, 179), kBlue);
        EXPECT_EQ(pixelAt(renderer, x, 180), kBlack);
    }
}

// Filling the screen: around the 9:16 view the scenery goes on (backdrop sprites, the band
// sprite tiled beside the view's columns), darkened; what plays is drawn only inside the view.
TEST(Renderer, AroundTheViewTheSceneryFillsTheScreenAndOnlyTheViewShowsWhatPlays) {
    FullEngine engine(fixtureConfig());
    // The viewport is the middle third of the screen's height.
    Camera& camera = addCamera(engine, 5, {0, 1 / 3.0f, 1, 1 / 3.0f});  // a 160x160 view, letterboxed
    camera.pixelPerfect = true;
    camera.bandShade = 0.5f;
    // Used only for bands beside the view; the first screen has its bands above and below and
    // shows none of it.
    camera.bandSprite = engine.module<SpriteLibrary>().sprite("white");
    // The view ends at y 5, so a sprite at y 6 lies wholly in the band, and only the backdrop flag
    // lets it show there.
    addSprite(engine, "white", {0, 6, 0}).backdrop = true;  // above the view: scenery
    addSprite(engine, "halves", {0, -6, 0});                // below the view: play, not shown
    addSprite(engine, "halves", {0, 0, 0});                 // inside it
    Renderer renderer(320, 960);                            // 2x: the view is 320x320 from y 320, bands of 320 above and below
    renderer.draw(engine);

    // 32 screen pixels a world unit: y 6 is 288, y -6 is 672.
    const Rgb halfBlue{0, 0, 127}, halfWhite{127, 127, 127};
    // A shade of 0.5 turns 255 into 127. This probe is at y 10, far above the sprite.
    EXPECT_EQ(pixelAt(renderer, 160, 160), halfBlue) << "the background goes on above, darkened";
    EXPECT_EQ(pixelAt(renderer, 160, 288), halfWhite) << "scenery above the view";
    // x 150 is left of the centre, where "halves" would show red if it were drawn.
    EXPECT_EQ(pixelAt(renderer, 150, 672), halfBlue) << "what plays stays out of the band";
    EXPECT_EQ(pixelAt(renderer, 150, 480), kRed) << "and shows inside the view, as before";
    EXPECT_EQ(pixelAt(renderer, 170, 480), kGreen);
    // The view starts at row 320, so row 330 is just inside it.
    EXPECT_EQ(pixelAt(renderer, 160, 330), kBlue) << "the view itself is not darkened";

    // The view is now the middle third of the width, x 320 to 639 on the wide screen.
    camera.viewport = {1 / 3.0f, 0, 1 / 3.0f, 1};
    Renderer wide(960, 320);  // the same view with bands to its sides: the band sprite tiles them
    wide.draw(engine);
    // Two probes in each side band, including the outermost columns, so the tiles must reach the
    // screen's edges.
    for (int x : {0, 159, 800, 959}) EXPECT_EQ(pixelAt(wide, x, 100), halfWhite) << x;
    // The band sprite must not spill into the view itself.
    EXPECT_EQ(pixelAt(wide, 480, 100), kBlue);
}

TEST(Renderer, SavePngWritesTheScreenAndFailsWithOneLogLine) {
    FullEngine engine(fixtureConfig());
    addCamera(engine, 5);
    addSprite(engine, "halves", {0, 0, 0});
    Renderer renderer(160, 160);
    renderer.draw(engine);
    std::string path = ::testing::TempDir() + "render_shot.png";
    ASSERT_TRUE(renderer.savePng(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // A loaded PNG may have another pixel layout, so it is converted to the same byte order that
    // pixelAt() reads.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate surface, so the loaded one can go now, before the assert that
    // could leave the test early.
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    // Pixel (76, 76) lies in the red left half of the sprite, which covers 72 to 87.
    const auto* p = static_cast<const uint8_t*>(shot->pixels) + 76 * shot->pitch + 76 * 4;
    EXPECT_EQ((Rgb{p[0], p[1], p[2]}), kRed);
    SDL_FreeSurface(shot);

    // Starts after the successful save, so the one line expected can only come from the failing
    // one.
    test::LogCapture log;
    EXPECT_FALSE(renderer.savePng("/nonexistent-dir/shot.png"));
    const std::vector<std::string>& lines = log.lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/nonexistent-dir/shot.png"), std::string::npos) << lines[0];
}

TEST(Renderer, MirroringAndRotationComeFromTheWorldMatrix) {
    struct Case {
        const char* what;
        Vec3 scale, euler;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    };
    // Turning by 180 about y must look the same as a scale of -1 in x. Positive z turns
    // anticlockwise, so the red left half goes to the bottom.
    const Case cases[] = {
        {"plain", {1, 1, 1}, {0, 0, 0}, kRed, kGreen, kRed, kGreen},
        {"scale x -1", {-1, 1, 1}, {0, 0, 0}, kGreen, kRed, kGreen, kRed},
        {"turned round (y 180)", {1, 1, 1}, {0, 180, 0}, kGreen, kRed, kGreen, kRed},
        {"z 90: the left half turns to the bottom", {1, 1, 1}, {0, 0, 90}, kGreen, kGreen, kRed, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullEngine engine(fixtureConfig());
        addCamera(engine, 5);
        SpriteRenderer& r = addSprite(engine, "halves", {0, 0, 0});  // left half red, right half green
        // The transform changes after the object was handed to the engine, so the renderer has to
        // use the matrix as it is at draw time.
        r.transform().setLocalScale(c.scale);
        r.transform().setLocalEuler(c.euler);
        Renderer renderer(160, 160);  // exactly one screen pixel per world pixel
        renderer.draw(engine);
        // The sprite covers screen pixels 72..87 both ways; one probe in each quarter.
        EXPECT_EQ(pixelAt(renderer, 76, 76), c.topLeft);
        // The four probes together tell a mirror image from a quarter turn, which one or two could
        // not.
        EXPECT_EQ(pixelAt(renderer, 83, 76), c.topRight);
        EXPECT_EQ(pixelAt(renderer, 76, 83), c.bottomLeft);
        EXPECT_EQ(pixelAt(renderer, 83, 83), c.bottomRight);
    }
}

TEST(Renderer, ThePivotSitsOnTheObjectAndMirrorsWithIt) {
    // hero/b: 2x4 green pixels at 8 per unit (4x8 world pixels), pivot a quarter in from the
    // left and a quarter down from the top.
    struct Case {
        float scaleX;
        std::array<int, 2> columns, rows;  // first and last green screen pixel
    };
    // Around the corner at 80, the sprite has 1 pixel to the left and 3 to the right, so columns
    // 79 to 82. Mirrored, it has 3 to the left and 1 to the right, 77 to 80. Two of its 8 rows are
    // above, giving 78 to 85 both times.
    const Case cases[] = {{1, {79, 82}, {78, 85}}, {-1, {77, 80}, {78, 85}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleX);
        FullEngine engine(fixtureConfig());
        addCamera(engine, 5);
        addSprite(engine, "hero/b", {0, 0, 0}).transform().setLocalScale({c.scaleX, 1, 1});
        Renderer renderer(160, 160);  // world point (0, 0) is the corner between screen pixels 79 and 80
        renderer.draw(engine);
        // Finds the first and last green pixel along row 80 or column 80. Both lines cross the
        // sprite in each case; if no green were found, the result would stay at -1, -1 and the
        // comparison would fail.
        auto span = [&](bool alongRow) {
            std::array<int, 2> found{-1, -1};
            for (int i = 0; i < 160; ++i)
                if (pixelAt(renderer, alongRow ? i : 80, alongRow ? 80 : i) == kGreen) {
                    if (found[0] < 0) found[0] = i;
                    found[1] = i;
                }
            return found;
        };
        EXPECT_EQ(span(true), c.columns);
        EXPECT_EQ(span(false), c.rows);
    }
}

TEST(Renderer, SortingOrderThenCreationOrderDecidesWhatIsOnTop) {
    // Disabled switches off the renderer component, Inactive the whole object; either must take
    // the sprite off the screen.
    enum Hide { None, Disabled, Inactive };
    struct Case {
        int firstOrder, secondOrder;
        Hide hideSecond;
        Rgb expected;
    };
    // With equal orders the sprite created later is on top. A higher order wins over that, and a
    // hidden sprite uncovers the one below it even when its own order is higher.
    const Case cases[] = {
        {1, 0, None, kRed}, {0, 0, None, kGreen}, {0, 1, None, kGreen}, {0, 1, Disabled, kRed}, {0, 1, Inactive, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstOrder << " vs " << c.secondOrder << ", hide " << c.hideSecond);
        FullEngine engine(fixtureConfig());
        addCamera(engine, 5);
        SpriteRenderer& first = addSprite(engine, "white", {0, 0, 0});
        // Red and green tints on the same white sprite in the same place, so one pixel tells which
        // is on top.
        first.color = {1, 0, 0, 1};
        first.sortingOrder = c.firstOrder;
        SpriteRenderer& second = addSprite(engine, "white", {0, 0, 0});
        second.color = {0, 1, 0, 1};
        second.sortingOrder = c.secondOrder;
        if (c.hideSecond == Disabled) second.enabled = false;
        if (c.hideSecond == Inactive) second.object().setActive(false);
        Renderer renderer(160, 160);
        renderer.draw(engine);
        EXPECT_EQ(pixelAt(renderer, 80, 80), c.expected);
    }
}

TEST(Renderer, TheDrawListFollowsOrdersChangedLaterAndRenderersThatGo) {
    FullEngine engine(fixtureConfig());
    addCamera(engine, 5);
    SpriteRenderer& first = addSprite(engine, "white", {0, 0, 0});
    first.color = {1, 0, 0, 1};
    SpriteRenderer& second = addSprite(engine, "white", {0, 0, 0});
    second.color = {0, 1, 0, 1};
    Renderer renderer(160, 160);
    // This first draw comes before the changes, so the draw list has to keep up with them later.
    renderer.draw(engine);
    EXPECT_EQ(pixelAt(renderer, 80, 80), kGreen);
    first.sortingOrder = 2;  // raised by code after the first drawn frame
    renderer.draw(engine);
    EXPECT_EQ(pixelAt(renderer, 80, 80), kRed);
    engine.destroy(&first.object());
    // Lets a frame pass after destroy(), so that the renderer is gone before the next draw.
    engine.frame(0.02f);
    renderer.draw(engine);
    EXPECT_EQ(pixelAt(renderer, 80, 80), kGreen);
    // Only the second renderer may be left in the list; an entry for the destroyed one would make
    // it 2.
    EXPECT_EQ(engine.module<DrawList>().size(), 1u);
}

TEST(Renderer, ACameraBetweenWorldPixelsShiftsThePictureByScreenPixels) {
    FullEngine engine(fixtureConfig());
    Camera& camera = addCamera(engine, 5);
    addSprite(engine, "halves", {0, 0, 0});
    Renderer renderer(320, 320);  // two screen pixels per world pixel
    renderer.draw(engine);
    // The sprite covers screen x 144..175 (red, then green from 160).
    EXPECT_EQ(pixelAt(renderer, 143, 160), kBlue);
    // 16 world pixels are 32 screen pixels here, centred on 160: 144 to 175.
    EXPECT_EQ(pixelAt(renderer, 144, 160), kRed);
    EXPECT_EQ(pixelAt(renderer, 175, 160), kGreen);

    // Half a world pixel is one screen pixel at this scale, so the sprite moves one to the left,
    // to 143 to 174. Rounding the camera to whole world pixels would lose this shift.
    camera.transform().setPosition({0.5f / 16, 0, 0});  // half a world pixel to the right
    renderer.draw(engine);
    EXPECT_EQ(pixelAt(renderer, 143, 160), kRed);
    EXPECT_EQ(pixelAt(renderer, 174, 160), kGreen);
    EXPECT_EQ(pixelAt(renderer, 175, 160), kBlue);
}

// ---- where the picture lands

TEST(ScreenViewport, WholeScalesWhereTheScreenAllowsAndTheBestFitBelowOneToOne) {
    // The first four numbers are the picture on the screen in screen pixels, the next two the size
    // of the view in world pixels. The last is the whole scale, 0 when the scale is not a whole
    // number.
    struct Case {
        const char* what;
        bool camera, pixelPerfect;
        Rect fraction;
        int screenW, screenH;
        int x, y, w, h, viewW, viewH, wholeScale;
    };
    const Rect all{0, 0, 1, 1};
    // On 500 px a 160 px view fits 3 times: 480, leaving 10 on each side. In the letterbox, 0.8 of
    // 501 is about 401 rows, which holds 160 twice. The shape 333 by 401 gives 133 columns, so the
    // picture is 266 by 320 and 33 px are left at its side.
    const Case cases[] = {
        {"no camera: the whole screen", false, false, all, 300, 200, 0, 0, 300, 200, 0, 0, 0},
        {"an exact fit is whole even when not asked", true, false, all, 320, 320, 0, 0, 320, 320, 160, 160, 2},
        {"filled, fractional", true, false, all, 500, 500, 0, 0, 500, 500, 160, 160, 0},
        {"3x, bands round it", true, true, all, 500, 500, 10, 10, 480, 480, 160, 160, 3},
        {"an odd screen in a letterbox", true, true, {0, 0.1f, 1, 0.8f}, 333, 501, 33, 90, 266, 320, 133, 160, 2},
        {"exactly 1x", true, true, all, 160, 160, 0, 0, 160, 160, 160, 160, 1},
        {"below 1x: the best fit", true, true, all, 100, 100, 0, 0, 100, 100, 160, 160, 0},
        {"no room at all", true, true, {0, 0, 0, 1}, 100, 100, 0, 0, 0, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullEngine engine(fixtureConfig());
        // Stays null for the first case, which asks for the whole screen and no view size.
        Camera* camera = nullptr;
        if (c.camera) {
            camera = &addCamera(engine, 5, c.fraction);
            camera->pixelPerfect = c.pixelPerfect;
        }
        const ScreenViewport v = fitScreenViewport(camera, c.screenW, c.screenH);
        // Comparing arrays shows all four numbers at once when one is wrong.
        EXPECT_EQ((std::array{v.x, v.y, v.w, v.h}), (std::array{c.x, c.y, c.w, c.h}));
        EXPECT_EQ((std::array{v.viewW, v.viewH, v.wholeScale}), (std::array{c.viewW, c.viewH, c.wholeScale}));
    }
}

TEST(Renderer, AtAWholeScaleEveryWorldPixelIsOneSquareAndBandsTakeTheRest) {
    FullEngine engine(fixtureConfig());
    Camera& camera = addCamera(engine, 5);
    camera.pixelPerfect = true;  // a 160x160 view
    // With filling off, what lies outside the view stays black.
    camera.fillScreen = false;
    addSprite(engine, "halves", {0, 0, 0});  // 16 px: red left half, green right half
    Renderer renderer(500, 500);             // 3x: 480x480 from (10, 10)
    renderer.draw(engine);
    // The outermost pixels and the ones next to the view: it starts at 10 and ends at 489.
    for (int i : {0, 9, 490, 499}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixelAt(renderer, i, 250), kBlack);
        EXPECT_EQ(pixelAt(renderer, 250, i), kBlack);
    }
    // The first and last pixels of the view, read across and down, so a picture off by one fails
    // here.
    for (int i : {10, 489}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixelAt(renderer, i, 250), kBlue);
        EXPECT_EQ(pixelAt(renderer, 250, i), kBlue);
    }
    // World pixels 72..87 across: screen 10 + 3 x 72 = 226 up to 273, 24 red then 24 green.
    EXPECT_EQ(pixelAt(renderer, 225, 250), kBlue);
    EXPECT_EQ(pixelAt(renderer, 226, 250), kRed);
    // Red takes 8 world pixels x 3 = 24 columns, 226 to 249, so the change to green falls exactly
    // between 249 and 250.
    EXPECT_EQ(pixelAt(renderer, 249, 250), kRed);
    EXPECT_EQ(pixelAt(renderer, 250, 250), kGreen);
    EXPECT_EQ(pixelAt(renderer, 273, 250), kGreen);
    EXPECT_EQ(pixelAt(renderer, 274, 250), kBlue);
}

}  // namespace
