// The service addresses file and the query escaping that shared messages go through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/services/ServiceSettings.h"
#include "game/services/UrlQuery.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace vs;

namespace {

// Checks the escaping of text put into a query and the loading of the service addresses from a
// JSON file. The escaping is a plain table of inputs and results. The file tests write
// services.json into a temporary folder, load it and compare both the addresses and the warnings
// logged on the way.
TEST(UrlQuery, EscapesEveryByteButTheUnreserved) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Escaping works on bytes, not characters: é is C3 A9 and becomes %C3%A9. A byte such as FF,
    // which is not valid UTF-8 and is negative where char is signed, must still give two hex
    // digits.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b  c", "a+b++c"},
        {"/?&=#+%:", "%2F%3F%26%3D%23%2B%25%3A"},
        {"line\nnext\t", "line%0Anext%09"},
        {"\xC3\xA9", "%C3%A9"},                // é, two UTF-8 bytes
        {"\xF0\x9F\x97\xA1", "%F0%9F%97%A1"},  // a dagger emoji, four
        {"\x7F\xFF", "%7F%FF"},
        {"\"it's\"", "%22it%27s%22"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeQueryValue(c.text), c.escaped) << c.text;
}

class ServiceSettingsFile : public ::testing::Test {
protected:
    // Each call replaces the earlier content. The temporary stream closes at the end of its
    // statement, so the text is written out before load opens the path.
    std::filesystem::path write(const std::string& text) {
        std::ofstream(dir_ / "services.json", std::ios::binary) << text;
        return dir_ / "services.json";
    }
    test::TempDir dir_{"services"};
    test::LogCapture log_;
    // Must stay below log_: members are initialised in the order they are declared, and this
    // reference binds to a member of log_.
    std::vector<std::string>& lines = log_.lines;
};

TEST_F(ServiceSettingsFile, ReadsTheThreeAddresses) {
    ServiceSettings s = ServiceSettings::load(
        write(R"({"twitterAddress": "https://t.example/intent/tweet", "appStoreLink": "https://s.example/game",
                  "privacyPolicyUrl": "https://s.example/privacy", "somethingNewer": 3})"));
    EXPECT_EQ(s.twitterAddress, "https://t.example/intent/tweet");
    EXPECT_EQ(s.appStoreLink, "https://s.example/game");
    EXPECT_EQ(s.privacyPolicyUrl, "https://s.example/privacy");
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}

TEST_F(ServiceSettingsFile, ABadFileWarnsOnceAndLeavesEveryAddressEmpty) {
    // In the third row twitterAddress is good and only appStoreLink has the wrong type, yet both
    // must come back empty: one bad value drops the whole file.
    const char* damaged[] = {
        R"({"twitterAddress": "https://t.example/intent/tweet", )",  // cut short
        R"(["https://t.example/intent/tweet"])",
        R"({"twitterAddress": "https://t.example/intent/tweet", "appStoreLink": 7})",
        "",
    };
    for (const char* text : damaged) {
        lines.clear();
        ServiceSettings s = ServiceSettings::load(write(text));
        EXPECT_EQ(s.twitterAddress + s.appStoreLink + s.privacyPolicyUrl, "") << text;
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_TRUE(lines[0].starts_with("warning: service addresses: ")) << lines[0];
    }
    lines.clear();
    ServiceSettings missing = ServiceSettings::load(dir_ / "nowhere.json");
    EXPECT_EQ(missing.twitterAddress, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nowhere.json"), std::string::npos) << lines[0];
}

}  // namespace
