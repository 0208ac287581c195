// The leaderboard panel: the server's best climbs with the player's own row marked, "loading…"
// while it waits, and an offline line when there is no board.
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiInput.h"
#include "game/scores/Leaderboard.h"
#include "tests/game/GameFixture.h"
#include "tests/game/scores/TestServers.h"
#include "tests/support/Settle.h"

using namespace vs;
using namespace vs::test;

namespace {

// An address where nothing listens: a port that was free a moment ago.
std::string closedAddress() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one. The socket never listens and is
    // closed before the address is used, so connecting there is refused.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

class LeaderboardTest : public GameFixture {
protected:
    // The address is stored before the scene loads. It may be empty, which stands for no server
    // set.
    void openMenu(const std::string& server, const char* scene = "gameplay") {
        engine->settings().setString("scoreServer", server);
        engine->loadSceneNow(scene);
        engine->startPending();
    }
    // Looked up anew at each call, because loading a scene replaces the board; a kept reference
    // would dangle.
    Leaderboard& board() { return *object("World").get<Leaderboard>(); }
    std::string status() { return board().status->text; }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // with the failure recorded.
    void click(const char* button) { ASSERT_TRUE(UiInput::clickButton(*engine, button)) << button; }
    // Frames with a little real time between them until the board stops waiting, 10 s at most.
    void waitForBoard() {
        ASSERT_TRUE(settleUntil([&] { return !board().waiting(); }, std::chrono::seconds(10), [&] { step(); }));
    }
    // The texts of row i: rank, name, metres, and whether it is marked as the player's.
    struct Row {
        std::string rank, name, metres;
        bool own;
    };
    // The rows must have been through a frame since they were spawned, so callers step once first.
    // An index past the last row throws from at(), and a text that is not found leaves its field
    // empty.
    Row row(int i) {
        Object* holder = board().rowHolder.get();
        Object* r = holder->transform.children().at(static_cast<size_t>(i));
        Row out{};
        for (Object* c : r->transform.children()) {
            Text* t = c->get<Text>();
            if (c->name == "Rank") out.rank = t->text;
            if (c->name == "Name") out.name = t->text;
            if (c->name == "Metres") {
                out.metres = t->text;
                // Ownership is read from the colour alone, as that is how the panel shows it.
                out.own = t->color == board().ownRowColor;
            }
        }
        return out;
    }
};

// A board that mixed the modes showed a jetpack climb over the tower's best: each mode's panel
// lists its own board, and its own best under it.
TEST_F(LeaderboardTest, EachModeShowsItsOwnBoardAndItsOwnBest) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    // Ada has 8 in the tower and 10 with the jetpack, so a mixed board would show 10m or two rows
    // in the tower.
    server.store().save(vss::kTowerBoard, "Ada", 8);
    server.store().save("jetpack", "Ada", 10);
    server.store().save("shaft", "Bob", 30);
    engine->settings().setString("name", "Ada");
    engine->settings().setInt("meters", 8);
    // No best is stored for the shaft, so its panel must say 0m and not borrow the 8 or the 10.
    engine->settings().setInt("jetpackMeters", 10);
    struct Mode {
        const char* scene;
        const char* name;
        const char* metres;
        const char* best;
    };
    for (const Mode& mode :
         {Mode{"gameplay", "Ada", "8m", "8m"}, Mode{"jetpack", "Ada", "10m", "10m"}, Mode{"shaft", "Bob", "30m", "0m"}}) {
        SCOPED_TRACE(mode.scene);
        openMenu(server.base(), mode.scene);
        click("LeaderboardButton");
        waitForBoard();
        // An ASSERT, because row(0) would throw on an empty board.
        ASSERT_EQ(board().shownRows(), 1);
        step();  // the rows spawned have started
        EXPECT_EQ(row(0).name, mode.name);
        EXPECT_EQ(row(0).metres, mode.metres);
        EXPECT_EQ(object("PlayerBest").get<Text>()->text, mode.best);
    }
}

TEST_F(LeaderboardTest, ShowsLoadingThenTheBoardWithThePlayersOwnRowMarked) {
    RealScoreServer server(dataDir() / "scores.sqlite");
    // Saved out of order, so the ranking has to come from the scores. The names carry what tends
    // to break on the way through a URL, JSON, SQL or the font: a slash, quotes, emoji, an SQL
    // statement and 24 letters in a row. Each must come back unchanged.
    for (auto [name, score] : std::vector<std::pair<std::string, int>>{{"Bob", 90},
                                                                       {"Ada", 70},
                                                                       {"a/b? \"c\"", 80},
                                                                       {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 60},
                                                                       {"x');DROP TABLE scores;--", 50},
                                                                       {"abcdefghijklmnopqrstuvwx", 40}})
        server.store().save(vss::kTowerBoard, name, score);
    engine->settings().setString("name", "Ada");
    engine->settings().setInt("meters", 70);
    openMenu(server.base());
    click("LeaderboardButton");
    ASSERT_TRUE(shown("LeaderboardPanel"));
    // Read before another frame runs, while the answer is still outstanding. The escaped bytes are
    // the ellipsis in UTF-8.
    EXPECT_EQ(status(), "loading\xE2\x80\xA6");
    EXPECT_EQ(board().shownRows(), 0);
    waitForBoard();
    EXPECT_EQ(status(), "");
    ASSERT_EQ(board().shownRows(), 6);
    step();  // the rows spawned have started
    struct Want {
        const char* rank;
        const char* name;
        const char* metres;
        bool own;
    };
    // Ada was saved second but ranks third, as 70 comes after 90 and 80; hers is the only row
    // marked.
    const Want want[] = {{"1.", "Bob", "90m", false},
                         {"2.", "a/b? \"c\"", "80m", false},
                         {"3.", "Ada", "70m", true},
                         {"4.", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "60m", false},
                         {"5.", "x');DROP TABLE scores;--", "50m", false},
                         {"6.", "abcdefghijklmnopqrstuvwx", "40m", false}};
    for (int i = 0; i < 6; ++i) {
        Row r = row(i);
        EXPECT_EQ(r.rank, want[i].rank);
        EXPECT_EQ(r.name, want[i].name);
        EXPECT_EQ(r.metres, want[i].metres);
        EXPECT_EQ(r.own, want[i].own) << want[i].name;
    }
    EXPECT_EQ(object("PlayerName").get<Text>()->text, "Ada");
    EXPECT_EQ(object("PlayerBest").get<Text>()->text, "70m");

    // Opened again, it asks again and does not pile rows up.
    click("LeaderboardCloseButton");
    EXPECT_FALSE(shown("LeaderboardPanel"));
    click("LeaderboardButton");
    waitForBoard();
    EXPECT_EQ(board().shownRows(), 6);
}

TEST_F(LeaderboardTest, SaysItIsOfflineWhenTheServerIsGoneOrNotSet) {
    // A refused connection and an empty address must end in the same offline line. The name is
    // never set, so the panel falls back to "You".
    for (const std::string& address : {closedAddress(), std::string()}) {
        openMenu(address);
        click("LeaderboardButton");
        waitForBoard();
        EXPECT_EQ(status(), board().offlineText) << address;
        EXPECT_EQ(board().shownRows(), 0);
        EXPECT_EQ(object("PlayerName").get<Text>()->text, "You") << "no name yet";
    }
}

TEST_F(LeaderboardTest, ClosingOrReloadingWhileItWaitsIsSafe) {
    HostileServer silent(Misbehaviour::NeverAnswers);
    // A short timeout, so that the unanswered requests give up within this test.
    engine->settings().setInt("scoreTimeoutMs", 300);
    openMenu(silent.base());
    click("LeaderboardButton");
    click("LeaderboardCloseButton");
    // Opened again while the first request may still be waiting, so two of them can be under way
    // for one board.
    click("LeaderboardButton");
    engine->loadSceneNow("gameplay");  // the board that asked is gone
    engine->startPending();
    // 40 frames with 10 ms between them take at least 400 ms, longer than the 300 ms timeout. The
    // requests therefore end while the new scene runs, and their callbacks must not reach the
    // board that is gone.
    for (int i = 0; i < 40; ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(shown("LeaderboardPanel"));
    // Nothing is left behind: every request has finished, including those whose board was
    // destroyed.
    EXPECT_EQ(engine->module<HttpClient>().inFlight(), 0u);
}

TEST_F(LeaderboardTest, GlyphsTheFontLacksShowAsASubstitute) {
    const std::string file = (engine->config().assetsDir / Text::kDefaultFont).string();
    TTF_Font* font = uiFont(file, 40);
    ASSERT_NE(font, nullptr);
    // The font has the accented letter, so the text comes back as it was.
    EXPECT_EQ(withProvidedGlyphs(font, "Ada \xC3\xA9"), "Ada \xC3\xA9");
    // The font has these emoji but no Chinese characters.
    EXPECT_EQ(withProvidedGlyphs(font,
                                 "A\xF0\x9F\x98\x80"
                                 "b"),
              "A\xF0\x9F\x98\x80"
              "b");
    // The three bytes of one Chinese character become one U+FFFD, the Unicode replacement
    // character: one substitute for a character, not one for each byte.
    EXPECT_EQ(withProvidedGlyphs(font,
                                 "A\xE6\xBC\xA2"
                                 "b"),
              "A\xEF\xBF\xBD"
              "b");
    // Layout makes the same substitution by itself: two missing characters give two substitutes,
    // and the rest of the line is kept.
    TextLayout layout = layoutText("\xE6\xBC\xA2\xE5\xAD\x97 climber", TextStyle{file, 40}, {600, 60});
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text, "\xEF\xBF\xBD\xEF\xBF\xBD climber");
}

}  // namespace
