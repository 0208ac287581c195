// Sky pieces drifting across the band (local x 0 to 12) behind the tower: when they count as gone,
// what their replacements keep and draw afresh, the initial fill, and their opacity.
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/data/Assets.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/Sky.h"
#include "game/level/SkyMaker.h"
#include "tests/game/GameFixture.h"

using namespace vs;
using namespace vs::test;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// The order matters: makeMaker pushes the sprites in this order, so an index drawn by predict
// names the same entry here as in the maker.
const char* const kSprites[] = {"sky/cloud_0", "sky/cloud_1", "sky/cloud_2", "sky/towers_0", "sky/stars_0", "sky/moon"};

// A maker away from the origin (so local and world positions differ) with the real sky_piece.
class SkyRig : public GameFixture {
protected:
    // The capture starts once the base fixture is up, and TearDown releases it before the base
    // fixture goes.
    void SetUp() override {
        GameFixture::SetUp();
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        log.reset();
        GameFixture::TearDown();
    }

    // With no positions the first step fills nothing, so a test starts with an empty sky and adds
    // its own pieces through place. Equal minSpeed and maxSpeed take chance out of the speed,
    // which lets a test reckon in steps.
    SkyMaker& makeMaker(std::vector<Vec3> positions = {}, float minSpeed = 1, float maxSpeed = 1) {
        Object& o = engine->create("Sky");
        o.transform.setPosition({-6, 100, 0});
        SkyMaker& m = o.add<SkyMaker>();
        m.minScale = 0.5f;
        m.maxScale = 3;
        m.minOpacity = 0.3f;
        m.maxOpacity = 0.65f;
        m.minSpeed = minSpeed;
        m.maxSpeed = maxSpeed;
        for (const char* s : kSprites) m.sprites.push_back(engine->module<SpriteLibrary>().sprite(s));
        m.positions = std::move(positions);
        m.empty = TemplateRef{&engine->module<Assets>().templ("sky_piece")};
        // Announced only after the fields are set. The initial fill is drawn in the next step, not
        // here, so a test can still reseed the engine between makeMaker and step.
        engine->created(o);
        return m;
    }
    // A piece placed and randomised by hand, as the initial fill would.
    Object* place(SkyMaker& m, Vec3 at) {
        // This leaves m.generated referring to the new piece; the tests take a change of
        // m.generated as the sign that a replacement was made.
        Object* piece = m.GenerateObject(at);
        m.RandomizeGameObject(piece);
        return piece;
    }
    // A destroyed piece can still be listed among the children for a while, so those marked for
    // destruction are left out.
    std::vector<Object*> pieces(SkyMaker& m) {
        std::vector<Object*> out;
        for (Object* c : m.object().transform.children())
            if (!c->destroyPending()) out.push_back(c);
        return out;
    }
    // The band is measured in the maker's space: with the maker at world x -6, local 0 to 12 is
    // world -6 to 6.
    static float localX(Object* o) { return o->transform.localPosition().x; }
    static Sky& sky(Object* o) { return *o->get<Sky>(); }

    std::unique_ptr<LogCapture> log;
};

// A start at exactly 6 drifts left. At speed 3 a step moves 0.06, so the edge at 0 is about 100
// steps away, and the limit of 400 only ends a loop in which no replacement comes.
TEST_F(SkyRig, APieceFromTheMiddleDriftsLeftAndIsReplacedOnceItIsPastTheLeftEdge) {
    SkyMaker& m = makeMaker({}, 3, 3);
    step();
    Object* piece = place(m, {6, 4, 0});
    ObjectRef first = piece;
    int stepsStartedPast = 0;
    for (int i = 0; i < 400 && m.generated == first; ++i) {
        // Sampled before the step, so a step that carries the piece over the edge still counts as
        // started inside, and a replacement during it fails the check below.
        bool past = localX(piece) < 0;
        stepsStartedPast += past ? 1 : 0;
        step(1, kStep);
        if (!past) {
            EXPECT_EQ(m.generated, first) << "replaced from inside the band, at x " << localX(piece);
        }
    }
    // Tells a real replacement from a loop that ran out of steps. The old piece can still be read
    // below because it outlives its replacement by two seconds.
    ASSERT_NE(m.generated, first);
    EXPECT_LT(localX(piece), 0);
    EXPECT_EQ(stepsStartedPast, 2) << "the crossing is seen at one step and acted on at the next";
    EXPECT_FLOAT_EQ(piece->transform.localPosition().y, 4) << "no gravity on the pieces";
}

TEST_F(SkyRig, APieceFromTheLeftHalfIsReplacedOnlyOncePastTwelveNotAtTwelve) {
    SkyMaker& m = makeMaker({}, 0, 0);  // held still: the test moves it
    step();
    Object* piece = place(m, {3, 0, 0});
    ObjectRef first = piece;
    EXPECT_FLOAT_EQ(sky(piece).endingPos.x, 12);
    piece->transform.setLocalPosition({12, 0, 0});
    // Five steps are more than the two a replacement takes, so an inclusive comparison at 12 would
    // show here.
    step(5, kStep);
    EXPECT_EQ(m.generated, first) << "at 12 it is still in the band";
    piece->transform.setLocalPosition({12.01f, 0, 0});
    step(2, kStep);
    EXPECT_NE(m.generated, first);
}

TEST_F(SkyRig, APieceFromTheLeftHalfDriftsRightAcrossTheBand) {
    SkyMaker& m = makeMaker({}, 4, 4);
    step();
    Object* piece = place(m, {0.5f, -3, 0});
    ObjectRef first = piece;
    int stepsStartedPast = 0;
    // At speed 4 a step moves 0.08, so the 11.5 units from 0.5 to 12 take about 144 steps, well
    // under the limit.
    for (int i = 0; i < 400 && m.generated == first; ++i) {
        bool past = localX(piece) > 12;
        stepsStartedPast += past ? 1 : 0;
        step(1, kStep);
        if (!past) {
            EXPECT_EQ(m.generated, first) << "replaced from inside the band, at x " << localX(piece);
        }
    }
    ASSERT_NE(m.generated, first);
    EXPECT_EQ(stepsStartedPast, 2);
}

TEST_F(SkyRig, AStillPieceIsNeverReplaced) {
    SkyMaker& m = makeMaker({}, 0, 0);
    step();
    Object* middle = place(m, {6, 2, 0});
    Object* left = place(m, {3, -2, 0});
    // Twelve seconds pass here, so a replacement triggered by age instead of position would show.
    step(600, kStep);
    EXPECT_EQ(pieces(m).size(), 2u);
    EXPECT_FALSE(sky(middle).reachedPosition);
    EXPECT_FALSE(sky(left).reachedPosition);
    EXPECT_FLOAT_EQ(localX(middle), 6);
    EXPECT_FLOAT_EQ(localX(left), 3);
}

struct Start {
    const char* name;
    Vec3 at;
    float direction;  // +1 drifts right, -1 left
    uint64_t seed;
};
void PrintTo(const Start& row, std::ostream* os) { *os << row.name; }  // names, not bytes, in test listings

class SkyReplacement : public SkyRig, public ::testing::WithParamInterface<Start> {};

// The draws a randomisation makes, in order: opacity, speed, sprite, scale.
struct Draws {
    float opacity, speed;
    int sprite;
    float scale;
};
// Repeats the draws on a second generator with the same seed, so the calls must stay in the order
// the game makes them; swapping two would give each the other's number. The sprite draw is an
// index, 0 to 5 for six sprites.
Draws predict(Random& r, const SkyMaker& m) {
    Draws d;
    d.opacity = r.range(m.minOpacity, m.maxOpacity);
    d.speed = r.range(m.minSpeed, m.maxSpeed);
    d.sprite = r.range(0, static_cast<int>(m.sprites.size()));
    d.scale = r.range(m.minScale, m.maxScale);
    return d;
}

TEST_P(SkyReplacement, KeepsTheStartPointAndDirectionAndDrawsEverythingElseAfresh) {
    const Start& row = GetParam();
    SkyMaker& m = makeMaker({}, 0.5f, 4);
    step();
    Object* old = place(m, row.at);
    Vec2 oldVelocity = old->get<RigidBody>()->velocity();
    // Moving the piece off its start means that a replacement at row.at can only come from the
    // remembered start, not from where the old piece is now.
    old->transform.setLocalPosition({row.direction > 0 ? 12.5f : -0.5f, row.at.y, row.at.z});  // across the band

    // place has already used up random numbers, so both generators are seeded here, right before
    // ReplaceSky. No step runs before the checks, so the fresh piece has not drifted.
    engine->random().setSeed(row.seed);
    Random expected(row.seed);
    Draws d = predict(expected, m);
    sky(old).ReplaceSky();

    Object* fresh = m.generated.get();
    ASSERT_TRUE(fresh != nullptr && fresh != old);
    EXPECT_EQ(fresh->transform.parent(), &m.object());
    Vec3 at = fresh->transform.localPosition();
    EXPECT_FLOAT_EQ(at.x, row.at.x);
    EXPECT_FLOAT_EQ(at.y, row.at.y);
    EXPECT_FLOAT_EQ(at.z, 0) << "replacements start at local z 0";
    EXPECT_FLOAT_EQ(sky(fresh).startingPos.x, row.at.x);
    EXPECT_FLOAT_EQ(sky(fresh).startingPos.y, row.at.y);
    EXPECT_FLOAT_EQ(sky(fresh).endingPos.x, row.direction > 0 ? 12 : 0);
    EXPECT_EQ(sky(fresh).skyMaker.get(), &m);

    Vec2 v = fresh->get<RigidBody>()->velocity();
    EXPECT_FLOAT_EQ(v.x, row.direction * d.speed);
    EXPECT_FLOAT_EQ(v.y, 0);
    EXPECT_NE(v.x, oldVelocity.x) << "a new speed";
    auto* r = fresh->get<SpriteRenderer>();
    EXPECT_EQ(r->sprite.frame->name, kSprites[d.sprite]);
    EXPECT_FLOAT_EQ(r->color.a, d.opacity) << "the alpha is the drawn opacity, replacements too";
    EXPECT_FLOAT_EQ(fresh->transform.localScale().x, d.scale);
    EXPECT_FLOAT_EQ(fresh->transform.localScale().y, d.scale);
    EXPECT_TRUE(sky(old).done);
}

// Three rows have a z other than 0, so a replacement that kept the old z would fail. Starts at 0
// and 2 go right, those at 6 and 9 go left.
INSTANTIATE_TEST_SUITE_P(Rows, SkyReplacement,
                         ::testing::Values(Start{"LeftHalf", {2, 5, 3}, +1, 11}, Start{"Middle", {6, -3, 4}, -1, 12},
                                           Start{"RightHalf", {9, 0, 0}, -1, 13}, Start{"LeftEdge", {0, 8, 1}, +1, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkyRig, TheOldPieceGoesTwoSecondsAfterItsReplacementAndDriftsUntilThen) {
    SkyMaker& m = makeMaker({}, 1, 1);
    step();
    Object* old = place(m, {6, 0, 0});
    ObjectRef ref = old;
    sky(old).ReplaceSky();
    step(99, kStep);
    ASSERT_TRUE(ref) << "still there after 1.98 s";
    // At speed 1 the piece should be near 4.02, and the tolerance covers two steps of 0.02 either
    // way.
    EXPECT_NEAR(localX(old), 6 - 1.98f, 0.05f);
    step(1, kStep);
    EXPECT_FALSE(ref) << "gone at 2 s";
    EXPECT_EQ(pieces(m).size(), 1u) << "only its replacement is left";
}

TEST_F(SkyRig, TheInitialFillPlacesAPieceAtAPointOnlyWhenItsDrawIsZero) {
    // The z values, 2 to 5, lie outside the opacity range of 0.3 to 0.65, so an alpha taken from z
    // could not pass.
    const std::vector<Vec3> points = {{1, 10, 5}, {6, 6, 2}, {0.5f, 2, 4}, {3, -2, 3}};
    std::set<size_t> counts;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SkyMaker& m = makeMaker(points, 0.2f, 0.5f);
        engine->random().setSeed(seed);
        Random expected(seed);
        std::vector<std::pair<Vec3, float>> placed;  // point and opacity
        // Each point costs one draw from 0 to 3, and the further draws of predict follow only when
        // it is 0. Calling predict for a skipped point would shift the numbers of the points after
        // it.
        for (const Vec3& p : points)
            if (expected.range(0, static_cast<int>(points.size())) == 0) placed.push_back({p, predict(expected, m).opacity});
        step();

        std::vector<Object*> got = pieces(m);
        ASSERT_EQ(got.size(), placed.size()) << "seed " << seed;
        counts.insert(got.size());
        // Pairing by index relies on the maker's children being in the order of the points.
        for (size_t i = 0; i < got.size(); ++i) {
            Vec3 at = got[i]->transform.localPosition();
            EXPECT_NEAR(at.x, placed[i].first.x, 0.02f) << "seed " << seed << " (one physics step of drift)";
            EXPECT_FLOAT_EQ(at.y, placed[i].first.y);
            EXPECT_FLOAT_EQ(at.z, placed[i].first.z) << "fill pieces keep their point's z";
            float alpha = got[i]->get<SpriteRenderer>()->color.a;
            EXPECT_FLOAT_EQ(alpha, placed[i].second) << "from the opacity range, not from z";
            EXPECT_GE(alpha, m.minOpacity);
            EXPECT_LE(alpha, m.maxOpacity);
        }
        // The step lets the destruction take effect, so the next seed starts without this maker
        // and its pieces.
        engine->destroy(&m.object());
        step();
    }
    // Without this the loop could pass on seeds that place nothing. The set is sorted, so its last
    // entry is the largest count.
    EXPECT_TRUE(counts.count(0) && counts.count(1) && *counts.rbegin() >= 2) << "none, one and several all happen";
    EXPECT_TRUE(log->lines.empty()) << ::testing::PrintToString(log->lines);
}

}  // namespace
