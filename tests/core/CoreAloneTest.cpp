// The engine's core on its own: objects, hooks, modules, routines, notices and the type table,
// with no scene data, physics, rendering or sound linked in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeTable.h"
#include "tests/support/LogCapture.h"

using namespace vs;

namespace {

// Shared by the Steppers of whichever test is running. It outlives the fixture, so SetUp clears it
// or one test's lines would show up in the next.
std::vector<std::string> events;

// Writes "label:hook" for the hooks below, so one vector comparison checks both which hooks ran
// and their order across objects.
struct Stepper : Component {
    std::string label;
    void onStart() override { events.push_back(label + ":start"); }
    void onPhysicsStep() override { events.push_back(label + ":step"); }
    void onFrame() override { events.push_back(label + ":frame"); }
};

// Overrides no per-frame hook: the frame never visits it.
struct Quiet : Component {};

struct Thrower : Component {
    void onFrame() override { throw std::runtime_error("broken reference"); }
};

struct Recorder : Module {
    std::vector<std::string> seen;
    // Subscribes to object notices here. The watched-objects test runs no frame, so the notices it
    // expects depend on this call having been made by then.
    void start(Engine& e) override {
        e.watchObjects(*this);
        seen.push_back("start");
    }
    // Seconds become whole milliseconds: 0.02f * 1000 rounds to 20.0f before the cast cuts it,
    // giving "step 20".
    void physicsStep(float dt) override { seen.push_back("step " + std::to_string(static_cast<int>(dt * 1000))); }
    void frame() override { seen.push_back("frame"); }
    void endOfFrame() override { seen.push_back("end"); }
    std::string_view sceneSection() const override { return "recorder"; }
    void objectMoved(Object& o) override { seen.push_back("moved " + o.name); }
    void objectActiveChanged(Object& o) override { seen.push_back("active " + o.name); }
};

// Never added to an engine, so the lookups have a module type to miss.
struct Other : Module {};

class CoreAlone : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        types::add<Stepper>("Stepper");
        types::add<Quiet>("Quiet");
        types::add<Thrower>("Thrower");
    }
    // The label goes in before created(), ahead of the hooks that write it; set later, their lines
    // would begin with a bare colon.
    Object& made(const std::string& name) {
        Object& o = engine.create(name);
        o.add<Stepper>().label = name;
        engine.created(o);
        return o;
    }
    Engine engine{EngineConfig{{}, {}, 1, true}};
};

TEST_F(CoreAlone, ModulesRunAfterTheComponentsInTheOrderTheyWereAdded) {
    Recorder& r = engine.add(std::make_unique<Recorder>());
    made("A");
    engine.frame(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"A:start", "A:step", "A:frame"}));
    EXPECT_EQ(r.seen, (std::vector<std::string>{"start", "step 20", "frame", "end"}));
    EXPECT_EQ(&engine.module<Recorder>(), &r);
    EXPECT_EQ(engine.sectionReader("recorder"), &r);
    EXPECT_EQ(engine.sectionReader("physics"), nullptr);
    // The two lookups differ on a missing module: findModule returns null, module throws.
    EXPECT_EQ(engine.findModule<Other>(), nullptr);
    EXPECT_THROW(engine.module<Other>(), std::logic_error);
}

// No frame runs here: the notices arrive from inside the setter calls. Parent is not watched
// itself, so its move and its switching off add a line for Child only.
TEST_F(CoreAlone, OnlyWatchedObjectsSendMovedAndActiveNotices) {
    Recorder& r = engine.add(std::make_unique<Recorder>());
    Object& parent = engine.create("Parent");
    Object& child = engine.create("Child", &parent);
    Object& plain = engine.create("Plain");
    child.setWatched(true);
    // Drops the "start" line, leaving just what the three calls below cause.
    r.seen.clear();
    parent.transform.setLocalPosition({1, 2, 0});  // a parent's move reaches the watched child
    plain.transform.setLocalPosition({3, 4, 0});
    parent.setActive(false);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"moved Child", "active Child"}));
}

TEST_F(CoreAlone, AWorldPoseKeepsTheParentsMirror) {
    Object& parent = engine.create("Parent");
    parent.transform.setLocalEuler({0, 180, 0});  // mirrored, as an enemy turned round
    Object& child = engine.create("Child", &parent);
    // The pose is given in world terms under a flipped parent, then read back from the world
    // matrix, so the child's local values must undo the flip for the position and the 30 degrees
    // to come out.
    child.transform.setWorldPose({-3, 5}, 30);
    Affine2 m = child.transform.worldMatrix();
    EXPECT_NEAR(m.tx, -3, 1e-5);
    EXPECT_NEAR(m.ty, 5, 1e-5);
    EXPECT_NEAR(std::atan2(m.b, m.a) / kDegToRad, 30, 1e-3);
}

// The first frame uses up the start hooks, so the later lists hold only steps and frames. Q is
// there to be counted by objectCount without adding an event.
TEST_F(CoreAlone, HookListsFollowCreationAndDestruction) {
    Object& a = made("A");
    Object& b = made("B");
    Object& quiet = engine.create("Q");
    quiet.add<Quiet>();
    engine.created(quiet);
    engine.frame(0.02f);
    events.clear();
    engine.destroy(&a);
    engine.frame(0.02f);  // destruction waits for the end of the frame
    EXPECT_EQ(events, (std::vector<std::string>{"A:step", "B:step", "A:frame", "B:frame"}));
    events.clear();
    EXPECT_FALSE(ObjectRef(&b).get() == nullptr);
    engine.frame(0.02f);
    EXPECT_EQ(events, (std::vector<std::string>{"B:step", "B:frame"}));
    EXPECT_EQ(engine.objectCount(), 2u);
}

TEST_F(CoreAlone, RoutinesWaitOnScaledTimeAndEndWithTheirOwner) {
    Object& o = made("A");
    int stage = 0;
    // Kept in a named variable because the coroutine reaches its captures through the lambda
    // object, which must outlive the wait.
    auto routine = [&]() -> Routine {
        stage = 1;
        co_await seconds(0.1f);
        stage = 2;
    };
    Stepper& s = *o.get<Stepper>();
    s.start(routine());
    EXPECT_EQ(stage, 1);
    engine.time().setScale(0);
    // Half a second of frames against a 0.1 s wait: only the zero scale can hold it back.
    for (int i = 0; i < 10; ++i) engine.frame(0.05f);
    EXPECT_EQ(stage, 1) << "time scale 0 holds the wait";
    engine.time().setScale(1);
    // 0.15 s of scaled time, one frame more than the wait needs, so float rounding cannot decide
    // the result.
    for (int i = 0; i < 3; ++i) engine.frame(0.05f);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(s.runningRoutines(), 0u);

    s.every(0.1f, [&] { ++stage; });
    // From the end of the next frame on, s refers to a destroyed component and must not be used.
    engine.destroy(&o);
    engine.frame(0.05f);
    int after = stage;
    // 0.25 s would fire a surviving 0.1 s repeat twice.
    for (int i = 0; i < 5; ++i) engine.frame(0.05f);
    EXPECT_EQ(stage, after) << "a destroyed owner's routines are gone";
}

TEST_F(CoreAlone, ErrorsNameTheRegisteredTypeAndTheGameGoesOn) {
    // Takes the error line the Thrower causes; an error line outside a capture fails the test.
    test::LogCapture log;
    const std::vector<std::string>& lines = log.lines;
    Object& o = engine.create("Broken");
    o.add<Thrower>();
    engine.created(o);
    made("Fine");
    engine.frame(0.02f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Thrower on 'Broken': onFrame: broken reference"), std::string::npos) << lines[0];
    // Fine was created after Broken, so its frame hook running last shows that the exception did
    // not cut the frame short.
    EXPECT_EQ(events.back(), "Fine:frame");
    EXPECT_EQ(types::nameOf(*o.get<Thrower>()), "Thrower");
}

TEST_F(CoreAlone, LayerNamesAndTemplatesWithoutABuilder) {
    engine.layers().setName(8, "Floor");
    engine.layers().setName(40, "Nowhere");  // out of range: warned, not named
    EXPECT_EQ(engine.layers().named("Floor"), 8);
    EXPECT_EQ(engine.layers().named("Nowhere"), -1);
    EXPECT_EQ(engine.layers().named(""), -1);
    // Nothing in this fixture supplies a way to build templates, so a spawn by name is refused
    // with an exception.
    EXPECT_THROW(engine.spawn("enemy", {0, 0, 0}), std::logic_error);
}

}  // namespace
