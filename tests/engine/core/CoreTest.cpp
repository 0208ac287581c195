// The object model, the frame's hook order, destruction, time, routines and scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/EngineModules.h"
#include "engine/RegisterEngine.h"
#include "engine/core/Engine.h"
#include "engine/data/Assets.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Schema.h"
#include "engine/samples/Samples.h"
#include "tests/support/TempDir.h"

using namespace vs;

namespace {

// The hooks that ran, in order, from all probes of a test. SetUp empties it, and tests clear it
// again to look at a single frame.
std::vector<std::string> events;

// Writes "label:hook" to events for each hook the engine calls, so a test can compare the whole
// order at once. It also counts its frames and physics steps, and can spawn a template from within
// its first frame.
struct Probe : Component {
    std::string label;
    ObjectRef peer;
    TemplateRef spawnOnFirstFrame;
    int frames = 0, steps = 0;
    int count = 0;
    // These keys are what a scene file may set on a Probe; "spawn" fills spawnOnFirstFrame. The
    // frames and steps counters are not listed, so a scene cannot set them.
    static void describe(Schema<Probe>& s) {
        s.field("label", &Probe::label).field("peer", &Probe::peer).field("spawn", &Probe::spawnOnFirstFrame);
        s.field("count", &Probe::count);
    }
    void onCreate() override { events.push_back(label + ":create"); }
    void onStart() override { events.push_back(label + ":start"); }
    void onPhysicsStep() override {
        ++steps;
        events.push_back(label + ":step");
    }
    void onFrame() override {
        events.push_back(label + ":frame");
        // The counter stands first in the condition so that it goes up in each frame, with or
        // without a template. Spawning inside onFrame is deliberate: it puts a new object into the
        // engine in the middle of its hooks.
        if (frames++ == 0 && spawnOnFirstFrame.valid()) engine().spawn(*spawnOnFirstFrame.templ, {2, 3, 0});
    }
    void onLateFrame() override { events.push_back(label + ":late"); }
};

// Counts the routine frames that have been freed: a local of the routine lives in its frame.
int routineFramesFreed = 0;
// Placed as a local in a routine, its destructor runs when the routine finishes or when its frame
// is destroyed while it waits.
struct FreedWithTheFrame {
    ~FreedWithTheFrame() { ++routineFramesFreed; }
};

// Owns a routine with a single wait; stage is 0 before it starts, 1 while it waits and 2 once it
// has resumed.
struct Waiter : Component {
    int stage = 0;
    int* stageSeenAfterTheWait = nullptr;  // outlives the component, so a late resume shows here
    static void describe(Schema<Waiter>&) {}
    // The pointer is written as well as the member, because a test cannot read stage after the
    // component has been destroyed.
    Routine wait() {
        FreedWithTheFrame local;
        stage = 1;
        co_await seconds(1.0f);
        stage = 2;
        if (stageSeenAfterTheWait) *stageSeenAfterTheWait = 2;
    }
};

class CoreTest : public ::testing::Test {
protected:
    // The types must be registered before a scene names them. Events and the freed counter are
    // globals, so they are reset here to keep one test's results out of the next.
    void SetUp() override {
        registerEngineTypes();
        Registry::global().add<Probe>("Probe");
        Registry::global().add<Waiter>("Waiter");
        events.clear();
        routineFramesFreed = 0;
        engine = std::make_unique<FullEngine>(EngineConfig{VS_FIXTURES "/core", {}, 1, true});
    }
    // The label is set before created(), since onCreate runs there and writes the label to events.
    Object& made(const std::string& label) {
        Object& o = engine->create(label);
        o.add<Probe>().label = label;
        engine->created(o);
        return o;
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(CoreTest, HooksRunInOrderAndASpawnedObjectStartsNextFrame) {
    Object& a = made("A");
    a.get<Probe>()->spawnOnFirstFrame.templ = &engine->module<Assets>().templ("probe");
    engine->frame(0.02f);
    // A:create comes from made(), before the frame. B is spawned during A:frame and gets its
    // create hook at once, but no start, frame or late hook in this frame.
    EXPECT_EQ(events, (std::vector<std::string>{"A:create", "A:start", "A:step", "A:frame", "B:create", "A:late"}));
    events.clear();
    engine->frame(0.02f);
    // B starts ahead of the physics step, so from here on it takes part in each hook beside A.
    EXPECT_EQ(events, (std::vector<std::string>{"B:start", "A:step", "B:step", "A:frame", "B:frame", "A:late", "B:late"}));
    Object* spawned = engine->find("Spawned");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->transform.position(), (Vec3{2, 3, 0}));
    // The child stands one unit to the right of its parent, so its world position shows that the
    // spawn position carried down to it.
    EXPECT_EQ(spawned->transform.children()[0]->transform.position(), (Vec3{3, 3, 0}));
}

TEST_F(CoreTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    Object& parent = made("P");
    Object& child = engine->create("C", &parent);
    ObjectRef p(&parent), c(&child);
    // Just the parent is named; the child has to go with it.
    engine->destroy(&parent);
    EXPECT_TRUE(p) << "still there until the frame ends";
    engine->frame(0.02f);
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    Object& reused = engine->create("R");  // takes the freed slot; the old reference stays missing
    EXPECT_FALSE(p);
    EXPECT_EQ(ObjectRef(&reused).get(), &reused);
    // Following a reference to a destroyed object throws instead of reaching into the slot, which
    // another object now holds.
    EXPECT_THROW((void)p->name, MissingReference);
}

TEST_F(CoreTest, DestroyAfterWaitsScaledTime) {
    ObjectRef r(&made("T"));
    // The delay runs on scaled time: 24 frames bring it to 0.48 s, a paused second adds nothing,
    // and one more frame reaches 0.5 s.
    engine->destroy(r.get(), 0.5f);
    for (int i = 0; i < 24; ++i) engine->frame(0.02f);  // 0.48 s
    EXPECT_TRUE(r);
    engine->time().setScale(0);
    for (int i = 0; i < 50; ++i) engine->frame(0.02f);
    EXPECT_TRUE(r) << "paused time does not count";
    engine->time().setScale(1);
    engine->frame(0.02f);
    EXPECT_FALSE(r);
}

TEST_F(CoreTest, TimeScaleZeroStopsStepsAndWaitsButNotFrames) {
    Object& o = made("W");
    Waiter& w = o.add<Waiter>();
    // The Waiter joined after made() had already handed the object over, so created() is called
    // again.
    engine->created(o);
    w.start(w.wait());
    EXPECT_EQ(w.stage, 1) << "a routine runs at once up to its first wait";
    engine->time().setScale(0);
    // Two seconds of frames at scale 0: onFrame still runs 120 times, while physics and the
    // routine's wait stand still.
    for (int i = 0; i < 120; ++i) engine->frame(1.0f / 60);
    Probe& p = *o.get<Probe>();
    EXPECT_EQ(p.frames, 120);
    EXPECT_EQ(p.steps, 0);
    EXPECT_EQ(w.stage, 1);
    engine->time().setScale(1);
    // 59 frames make 0.98 s, just short of the wait of one second; the sixtieth completes it.
    for (int i = 0; i < 59; ++i) engine->frame(1.0f / 60);
    EXPECT_EQ(w.stage, 1);
    engine->frame(1.0f / 60);
    EXPECT_EQ(w.stage, 2);
    // One second of scaled time holds 50 physics steps of 0.02 s, however many frames it is cut
    // into.
    EXPECT_EQ(p.steps, 50);
}

TEST_F(CoreTest, AStallRunsAtMostTheCappedSteps) {
    Probe& p = *made("S").get<Probe>();
    // Five seconds would ask for 250 steps of 0.02 s. The cap cuts that short, and the next frame
    // runs a single step, so the rest is not caught up later.
    engine->frame(5.0f);
    EXPECT_EQ(p.steps, Time::kMaxStepsPerFrame);
    engine->frame(0.02f);
    EXPECT_EQ(p.steps, Time::kMaxStepsPerFrame + 1) << "the backlog is dropped";
}

TEST_F(CoreTest, ARoutineEndsWithItsOwner) {
    Object& o = made("W");
    Waiter& w = o.add<Waiter>();
    engine->created(o);
    int resumed = 0;
    // The target is a local of the test, so it can still be read after the Waiter is destroyed.
    w.stageSeenAfterTheWait = &resumed;
    w.start(w.wait());
    EXPECT_EQ(w.stage, 1);
    EXPECT_EQ(routineFramesFreed, 0) << "waiting, the routine's frame lives";
    ObjectRef owner(&o);
    engine->destroy(&o);
    // Two seconds pass, the first frame removing the owner. A routine still scheduled would wake
    // after one second and set resumed to 2.
    for (int i = 0; i < 100; ++i) engine->frame(0.02f);  // twice the wait
    EXPECT_FALSE(owner);
    EXPECT_EQ(routineFramesFreed, 1) << "the routine's frame is freed with its owner, once";
    EXPECT_EQ(resumed, 0) << "a routine never resumes after its owner is gone";
}

TEST_F(CoreTest, ASceneReloadKeepsTheSurvivorAndReplacesTheRest) {
    engine->loadSceneNow("reload");
    // Held as references, not pointers, so that after the reload they tell whether the same object
    // is still there.
    ObjectRef keeper(engine->find("Keeper")), plain(engine->find("Plain"));
    ASSERT_TRUE(keeper && plain);
    EXPECT_EQ(plain->get<Probe>()->peer.get(), keeper.get());
    engine->frame(0.02f);
    // Unlike loadSceneNow, this only asks for the load: the running frame finishes with the old
    // scene's objects.
    engine->loadScene("reload");
    engine->frame(0.02f);  // the reload happens at the end of this frame
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(plain);
    ASSERT_NE(engine->find("Plain"), nullptr);
    // Until this frame the old Keeper and the newly loaded one exist side by side. Afterwards one
    // Survivor is left, the old one, which has seen two loads.
    engine->frame(0.02f);  // the fresh copy of the survivor removes itself
    EXPECT_EQ(engine->count<Survivor>(), 1);
    EXPECT_EQ(keeper->get<Survivor>()->loadsSeen, 2);
    // The fresh scene's reference named the fresh copy, which has removed itself.
    EXPECT_FALSE(engine->find("Plain")->get<Probe>()->peer);
}

// A host may run a frame that loads a scene in parts (a page hands the phone back between them):
// the hooks run as in the whole frame, the old scene goes in the first part, the new one comes in
// the second, and the frame ends once.
TEST_F(CoreTest, AFrameRunInPartsDoesWhatTheWholeFrameDoes) {
    // Plays the same frames on a new engine each time, so the two runs start alike, and returns a
    // copy of the events, which the second run clears.
    auto play = [&](bool inParts) {
        events.clear();
        engine = std::make_unique<FullEngine>(EngineConfig{VS_FIXTURES "/core", {}, 1, true});
        engine->loadSceneNow("reload");
        engine->frame(0.02f);
        engine->beginFrame(0.02f);
        EXPECT_FALSE(engine->frameUnfinished()) << "a frame with no load is whole at once";
        engine->loadScene("reload");
        // Taken after the frame without a load has ended, so that the frame with the load must
        // raise it by exactly one, in parts or whole.
        const uint64_t before = engine->time().frame();
        if (inParts) {
            ObjectRef plain(engine->find("Plain"));
            // Three calls make up the frame: this one leaves the old scene in place, the next
            // removes it, and the last brings in the new one and ends the frame.
            engine->beginFrame(0.02f);
            EXPECT_TRUE(engine->frameUnfinished());
            EXPECT_TRUE(plain) << "the old scene is there until the next part";
            EXPECT_EQ(engine->time().frame(), before);
            engine->continueFrame();
            EXPECT_TRUE(engine->frameUnfinished());
            EXPECT_FALSE(plain);
            EXPECT_EQ(engine->find("Plain"), nullptr) << "the new scene comes in a part of its own";
            engine->continueFrame();
            EXPECT_FALSE(engine->frameUnfinished());
            EXPECT_NE(engine->find("Plain"), nullptr);
        } else {
            engine->frame(0.02f);
        }
        EXPECT_EQ(engine->time().frame(), before + 1);
        // One more frame lets the new scene's objects run their hooks, so these are compared as
        // well.
        engine->frame(0.02f);
        return events;
    };
    const std::vector<std::string> whole = play(false);
    EXPECT_EQ(play(true), whole);
    // Equal logs would also come from two runs that both failed to reload, so the second creation
    // is checked on its own.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), "P:create"), 2) << "the scene was loaded again";
}

TEST_F(CoreTest, WholeNumbersLoadUpToTheEdgesOfAnInt) {
    // The lowest int is written as a subtraction because 2147483648 itself does not fit an int.
    // "7.0" and "-0.0" have a fraction's form but whole values, so they are accepted.
    const std::pair<std::string, int> cases[] = {
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"7.0", 7}, {"-0.0", 0}, {"0", 0}};
    const vs::test::TempDir dir("core_whole");
    const auto file = dir / "whole.json";
    for (const auto& [text, expected] : cases) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the engine reads it.
        std::ofstream(file) << R"({"objects":[{"name":"A","components":[{"type":"Probe","count":)" << text << "}]}]}";
        engine->loadSceneNow(file.string());
        EXPECT_EQ(engine->find("A")->get<Probe>()->count, expected) << text;
    }
}

// Each row is a scene with one fault and a piece of the message it must cause. Rows run on the
// same engine, so what a failed load left behind would show in the object count.
TEST_F(CoreTest, BadScenesFailWithOneLineNamingFileAndKey) {
    struct Case {
        std::string scene;
        std::string expected;
    };
    // Nests arrays: deep(2, "1") gives [[1]]. The row with 100 levels stays under the depth limit
    // and reaches the field's own type check, while the one with 100000 must be stopped by the
    // limit.
    const auto deep = [](int n, const std::string& inner) {
        return std::string(static_cast<size_t>(n), '[') + inner + std::string(static_cast<size_t>(n), ']');
    };
    // The same for objects: deepChildren(2) gives {"children":[{"children":[{}]}]}, nesting by way
    // of the scene's own children.
    const auto deepChildren = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += R"({"children":[)";
        s += "{}";
        for (int i = 0; i < n; ++i) s += "]}";
        return s;
    };
    // The expected texts are fragments, so a row fixes the fault and often the key, not the whole
    // wording. Misspelt keys such as "lable" are errors too; a field that is not known is never
    // skipped in silence.
    const Case cases[] = {
        {R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})", "unknown component type 'Nope'"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","lable":"x"}]}]})", "'lable': unknown field"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","peer":"@Ghost"}]}]})", "unknown reference '@Ghost'"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","spawn":"missing"}]}]})", "unknown template 'missing'"},
        {R"({"objects":[{"name":"A","template":"missing"}]})", "unknown template 'missing'"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","label":3}]}]})", "expected a string"},
        {R"({"objects":[{"name":"A","colour":1}]})", "'colour': unknown key"},
        {R"({"objects":[ {"name":"A" ]})", "parse error"},
        // Faults a fuzzer found: each must be one short line, never a crash or a library's abort.
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","label":)" + deep(100000, "1") + "}]}]}", "nested deeper than"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","label":)" + deep(100, "1") + "}]}]}",
         "'label': expected a string, got [[["},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","label":{"x":")" + std::string(5000, 'x') + R"("}}]}]})",
         "expected a string, got {\"x\": \"xxx"},
        {R"({"objects":[{"name":"A","children":[)" + deepChildren(40000) + "]}]}", "nested deeper than"},
        {R"({"objects":[{"name":"A","components":[{"type":"BoxCollider","offset":[2147483647, 0.3]}]}]})",
         "component BoxCollider, 'offset': an offset must lie within 10000 units, got [2147483647"},
        {R"({"objects":[{"name":"A","components":[{"type":"BoxCollider","size":[0, 1]}]}]})", "'size': a size must be at least"},
        {R"({"objects":[{"name":"A","components":[{"type":"BoxCollider","size":[1, 1e39]}]}]})", "'size': a size must be finite"},
        {R"({"objects":[{"name":"A","components":[{"type":"CircleCollider","radius":1e6}]}]})",
         "'radius': a radius must be at most"},
        // Whole numbers past an int's range are refused, not wrapped (or undefined, for a fraction's form).
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","count":3000000000}]}]})",
         "'count': expected a whole number from"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","count":-3000000000}]}]})", "got -3000000000"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","count":18446744073709551615}]}]})",
         "'count': expected a whole number"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","count":3e9}]}]})", "'count': expected a whole number"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","count":2.5}]}]})", "'count': expected a whole number"},
        {R"({"objects":[{"name":"A","position":[1e999, 0]}]})", "number overflow parsing '1e999'"},
        // Counts and sizes that a loop, an allocation or a picture follows are bounded at load.
        {R"({"objects":[{"name":"A","components":[{"type":"Repeat","count":1000000}]}]})",
         "component Repeat, 'count': must be from 0 to 10000, got 1000000"},
        {R"({"objects":[{"name":"A","components":[{"type":"Camera","orthographicSize":1e9}]}]})",
         "'orthographicSize': must be from 0 to 200"},
        {R"({"objects":[{"name":"A","components":[{"type":"Canvas","referenceSize":[1e-9, 1e-9]}]}]})",
         "'referenceSize': each side must be from 1"},
        {R"({"objects":[{"name":"A","components":[{"type":"Text","fontSize":1e7}]}]})", "'fontSize': must be from 0 to 1000"},
        {R"({"objects":[{"name":"A","components":[{"type":"TextInput","maxLength":2000000000}]}]})",
         "'maxLength': must be from 0 to 1000"},
        {R"({"objects":[{"name":"A","components":[{"type":"Animator","states":[{"name":"s","fps":1e30}]}]}]})",
         "'states[0].fps': must be from 0 to 1000"},
        {R"({"objects":[{"name":"A","template":"huge_number"}]})", "huge_number.json: number overflow"},
        // A fault inside a template names the template and the scene's object that used it.
        {R"({"objects":[{"name":"A","template":"bad_label"}]})",
         "bad.json: object 'A' (template " + std::string(VS_FIXTURES) +
             "/core/templates/bad_label.json): object 'Broken', component Probe, 'label': expected a string"},
        {R"({"objects":[{"name":"P","children":[{"name":"A","template":"bad_label"}]}]})", "bad.json: object 'A' (template"},
        {R"({"objects":[{"name":"A","template":"/etc/passwd"}]})", "'template': invalid template name \"/etc/passwd\""},
        {R"({"objects":[{"name":"A","template":"../templates/probe"}]})", "invalid template name"},
        {R"({"objects":[{"name":"A","template":")" + std::string(5000, 'a') + R"("}]})", "invalid template name"},
    };
    const vs::test::TempDir dir("core_bad");
    for (const Case& c : cases) {
        auto file = dir / "bad.json";
        std::ofstream(file) << c.scene;
        try {
            engine->loadSceneNow(file.string());
            // A load that succeeds is itself a failure here. The scene is cut to 200 characters
            // because some rows are many thousands long.
            ADD_FAILURE() << "loaded: " << c.scene.substr(0, 200);
        } catch (const LoadError& e) {
            std::string what = e.what();
            // The message must name the file, contain the expected piece, stay on one line and
            // stay under 400 characters, even where the bad value has 5000.
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            EXPECT_LT(what.size(), 400u) << "a bad value shows as a short excerpt";
        }
        EXPECT_EQ(engine->objectCount(), 0u) << "a failed load leaves nothing behind: " << c.scene.substr(0, 200);
    }
}

// The whole number range leaves out its upper bound, so range(6, 9) gives 6, 7 or 8; the
// fractional one may reach both ends. The 2000 draws must also hit 6 and 8, so a range that is too
// narrow fails.
TEST(RandomTest, RangesKeepTheirBounds) {
    Random r(7);
    bool sawLow = false, sawHighMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(6, 9);
        ASSERT_GE(v, 6);
        ASSERT_LT(v, 9);
        sawLow |= v == 6;
        sawHighMinusOne |= v == 8;
        float f = r.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHighMinusOne);
    // Two generators with the same seed must give the same numbers, draw for draw.
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.next(), b.next());
}

}  // namespace
