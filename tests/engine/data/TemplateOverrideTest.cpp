// A template placed in a scene with the scene's changes: its own values, its children changed,
// renamed or removed, and references and bindings that the scene sets again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/EngineModules.h"
#include "engine/RegisterEngine.h"
#include "engine/data/Event.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Schema.h"
#include "tests/support/TempDir.h"

using namespace vs;

namespace {

// Has one field of each kind that a scene can set again: a plain value, a reference, a list of
// references and an event binding. pokes is left out of the schema; it counts how often a binding
// reached this component.
struct OverrideProbe : Component {
    std::string label;
    ObjectRef peer;
    std::vector<ObjectRef> peers;
    Event onPoke;
    int pokes = 0;
    // The names given here are the keys used in the scene JSON, and "Poke" is the last part of a
    // binding such as "@Other:OverrideProbe.Poke". Renaming one breaks the scenes below.
    static void describe(Schema<OverrideProbe>& s) {
        s.field("label", &OverrideProbe::label).field("peer", &OverrideProbe::peer).field("peers", &OverrideProbe::peers);
        s.field("onPoke", &OverrideProbe::onPoke);
        s.op("Poke", &OverrideProbe::Poke);
    }
    void Poke() { ++pokes; }
};

class TemplateOverrideTest : public ::testing::Test {
protected:
    // The probe must be registered before a scene that names it is loaded.
    void SetUp() override {
        registerEngineTypes();
        Registry::global().add<OverrideProbe>("OverrideProbe");
        engine = std::make_unique<FullEngine>(EngineConfig{VS_FIXTURES "/core", {}, 1, true});
    }
    void load(const std::string& scene) {
        // The stream is a temporary, closed at the end of this statement, so the whole scene is on
        // disk before the next line reads it. Each load overwrites the same file.
        std::ofstream(file) << scene;
        engine->loadSceneNow(file.string());
    }
    // Returns a reference, so a missing object has to throw: the test then fails with the name
    // instead of going through a null pointer. The object found must carry an OverrideProbe.
    OverrideProbe& probe(const std::string& name) {
        Object* o = engine->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o->get<OverrideProbe>();
    }
    std::unique_ptr<Engine> engine;
    vs::test::TempDir dir{"override"};
    // Built from dir, so it must stay declared after it.
    std::filesystem::path file = dir / "scene.json";
};

TEST_F(TemplateOverrideTest, TheScenesChangesWinOverTheTemplateChildByChild) {
    // "child" picks a child the template already has, and "name" beside it renames that child;
    // "name" alone, as for Extra, adds a new one. Changes nest, so Icon is looked up within Mode.
    // The menu's own component entry gives no label, so the label stays the template's.
    load(R"({"objects": [
        {"name": "Other", "components": [{"type": "OverrideProbe", "label": "other"}]},
        {"template": "menu",
         "components": [{"type": "OverrideProbe", "peer": "@Other", "peers": ["@Other"], "onPoke": "@Other:OverrideProbe.Poke"}],
         "children": [
            {"child": "Shop", "remove": true},
            {"child": "Mode", "name": "ShaftMode", "children": [
                {"child": "Icon", "components": [{"type": "OverrideProbe", "label": "shaft"}]}]},
            {"child": "Title", "position": [0, 5]},
            {"name": "Extra"}]}]})");

    OverrideProbe& menu = probe("Menu");
    EXPECT_EQ(menu.label, "menu");
    // The template's "@Player" names nothing here: the scene's value replaced it before it was looked up.
    EXPECT_EQ(menu.peer.get(), engine->find("Other"));
    // The scene's list takes the place of the template's; adding to it would give more than one
    // peer.
    ASSERT_EQ(menu.peers.size(), 1u);
    EXPECT_EQ(menu.peers[0].get(), engine->find("Other"));
    // One invoke must reach Other once and Title not at all.
    menu.onPoke.invoke();
    EXPECT_EQ(probe("Other").pokes, 1);
    EXPECT_EQ(probe("Title").pokes, 0) << "the template's binding is replaced, not kept beside the scene's";

    EXPECT_EQ(engine->find("Shop"), nullptr);
    EXPECT_EQ(engine->find("Sign"), nullptr) << "a removed child goes with its children";
    EXPECT_EQ(engine->find("Mode"), nullptr);
    Object* mode = engine->find("ShaftMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->transform.localPosition().y, 2) << "what the scene does not change stays the template's";
    EXPECT_EQ(probe("Icon").label, "shaft");
    EXPECT_EQ(engine->find("Title")->transform.localPosition().y, 5);
    EXPECT_EQ(probe("Title").label, "title");

    // Title and ShaftMode stay in the template's order although the scene lists Mode first; the
    // added child comes last.
    std::vector<std::string> order;
    for (Object* c : engine->find("Menu")->transform.children()) order.push_back(c->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Title", "ShaftMode", "Extra"})) << "changed children keep their place";
    // Other, Menu, Title, ShaftMode, Icon and Extra; Shop and Sign are gone.
    EXPECT_EQ(engine->objectCount(), 6u);
}

TEST_F(TemplateOverrideTest, BadChangesFailWithOneLineNamingTheKey) {
    // Each pair is one object of a scene and a part of the message it must cause. "remove" is
    // refused beside other keys, and also when it is false; "child" and "remove" are refused on an
    // object that is no part of a template's copy.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"template": "menu", "children": [{"child": "Nope", "active": false}]})", "'Menu' has no child 'Nope'"},
        {R"({"template": "menu", "children": [{"child": "Shop/Nope"}]})", "no child 'Shop/Nope'"},
        {R"({"template": "menu", "children": [{"child": "Shop", "remove": true, "active": false}]})",
         "'remove': a removed child takes no other keys"},
        {R"({"template": "menu", "children": [{"child": "Shop", "remove": false}]})", "a removed child takes no other keys"},
        {R"({"template": "menu", "children": [{"child": "Shop", "template": "menu"}]})", "keeps its template"},
        {R"({"template": "menu", "children": [{"child": 3}]})", "'child': expected the path of a child"},
        {R"({"name": "A", "child": "Shop"})", "'child': \"child\" changes a child of a template's copy"},
        {R"({"name": "A", "remove": true})", "'remove': only a template's child can be removed"},
        // What the scene still names must survive it.
        {R"({"template": "menu", "components": [{"type": "OverrideProbe", "peer": "@Menu/Shop"}],
             "children": [{"child": "Shop", "remove": true}]})",
         "unknown reference '@Menu/Shop'"},
    };
    for (const auto& [object, expected] : cases) {
        try {
            // The object is wrapped into a whole scene. Reaching the line after this one means
            // that it loaded, which is the failure.
            load(R"({"objects": [)" + object + "]}");
            ADD_FAILURE() << "loaded: " << object;
        } catch (const LoadError& e) {
            // The message must name the scene file and the fault, all on one line.
            const std::string what = e.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(expected), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
        // The engine is shared by all the cases, so objects left by one failed load would also
        // spoil the count for the next.
        EXPECT_EQ(engine->objectCount(), 0u) << "a failed load leaves nothing behind: " << object;
    }
}

}  // namespace
