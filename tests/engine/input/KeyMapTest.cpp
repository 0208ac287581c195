// Key rebinding: defaults, a new key for an action, one key one action, and bad stored names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/KeyMap.h"

using namespace vs;

namespace {

// Default keys apply while nothing is stored, and a key that serves no action answers nullopt.
TEST(KeyMapTest, DefaultsRebindingAndOneKeyOneAction) {
    Settings settings({});  // in memory
    EXPECT_EQ(KeyMap::action(settings, SDLK_LEFT), "left");
    EXPECT_EQ(KeyMap::action(settings, SDLK_r), "R");
    EXPECT_EQ(KeyMap::action(settings, SDLK_AC_BACK), "escape") << "a phone's back button is always back";
    EXPECT_EQ(KeyMap::action(settings, SDLK_a), std::nullopt);

    // The binding is stored under "key." plus the action, as the key's SDL name: SDLK_a becomes
    // "A".
    ASSERT_TRUE(KeyMap::bind(settings, "left", SDLK_a));
    EXPECT_EQ(settings.getString("key.left"), "A");
    EXPECT_EQ(KeyMap::action(settings, SDLK_a), "left");
    EXPECT_EQ(KeyMap::action(settings, SDLK_LEFT), std::nullopt) << "the old key is free";

    // Binding A to "right" takes it from "left", which then has no key at all; it does not fall
    // back to the left arrow.
    ASSERT_TRUE(KeyMap::bind(settings, "right", SDLK_a));
    EXPECT_EQ(KeyMap::action(settings, SDLK_a), "right") << "one key, one action";
    EXPECT_EQ(KeyMap::key(settings, "left"), SDLK_UNKNOWN);

    EXPECT_FALSE(KeyMap::bind(settings, "jump", SDLK_SPACE)) << "no such action";
}

TEST(KeyMapTest, AStoredNameNoKeyHasIsTheDefaultWithOneWarning) {
    Settings settings({});
    settings.setString("key.up", "Flibbertigibbet");
    // A number stored where a key name belongs also gives the default.
    settings.setInt("key.R", 7);
    std::vector<std::string> lines;
    log::Sink previous = log::setSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(KeyMap::key(settings, "up"), SDLK_UP);
    EXPECT_EQ(KeyMap::key(settings, "up"), SDLK_UP);
    EXPECT_EQ(KeyMap::key(settings, "R"), SDLK_r);
    // The sink writes into the local vector by reference, so it must be replaced before that
    // vector goes.
    log::setSink(previous);
    int warnings = 0;
    // Two reads of "up" may leave one line; the line about key.R is not counted.
    for (const std::string& l : lines) warnings += l.find("\"key.up\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
