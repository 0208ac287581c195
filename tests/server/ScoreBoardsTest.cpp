// Each game mode's board on the score server, on each store: kept apart, and an older database
// without boards carried over as the tower's claims (nothing in it was ever played again).
#include <libpq-fe.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ServerFixture.h"
#include "server/ScoreRules.h"

namespace vss::test {
namespace {

using nlohmann::json;

// Saving is a GET as well: name and score follow the slash as path parts, and the board, if there
// is one, comes as a query parameter.
const std::string kSave = "/vaultspire-php/public/scores/";
const std::string kList = "/vaultspire-php/public/scores";

class ScoreBoardsTest : public ServerFixture {
protected:
    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // After a wrong status the body is still parsed and handed back.
    json ok(const std::string& target) {
        auto [status, body] = get(target);
        EXPECT_EQ(status, 200) << target << ": " << body;
        return json::parse(body, nullptr, false);
    }
    // Drops the ids but keeps the order of the reply, so comparing with Rows checks the ranking as
    // well as the scores.
    std::vector<std::pair<std::string, int>> names(const json& board) {
        std::vector<std::pair<std::string, int>> out;
        for (const json& e : board) out.emplace_back(e["name"].get<std::string>(), e["score"].get<int>());
        return out;
    }
    using Rows = std::vector<std::pair<std::string, int>>;
};

TEST_P(ScoreBoardsTest, EachBoardKeepsItsOwnBestPerName) {
    ok(kSave + "Ada/8");  // a tower climb: no board named
    // Ada has 8 on the tower board by now. If boards shared their bests, this would still improve,
    // but the tower's list further down would then show 10.
    json jet = ok(kSave + "Ada/10?board=jetpack");
    EXPECT_EQ(jet["score"], 10) << "the tower's 8 m is no best to beat on the jetpack board";
    EXPECT_EQ(jet["improved"], true);
    EXPECT_EQ(jet["rank"], 1);
    ok(kSave + "Bob/50?board=shaft");
    json bob = ok(kSave + "Bob/3?board=jetpack");
    EXPECT_EQ(bob["rank"], 2) << "ranked on the jetpack board only, not above the shaft's 50 m";
    // Measured against her own 10 on this board, 9 is no improvement, and the listing below must
    // still show 10.
    EXPECT_EQ(ok(kSave + "Ada/9?board=jetpack")["improved"], false);

    EXPECT_EQ(names(claims()), (Rows{{"Ada", 8}}));
    EXPECT_EQ(names(claims("jetpack", 5)), (Rows{{"Ada", 10}, {"Bob", 3}}));
    EXPECT_EQ(names(claims("shaft", 5)), (Rows{{"Bob", 50}}));
    EXPECT_NE(claims()[0]["id"], claims("jetpack")[0]["id"]) << "one entry per board";

    // The listing shows each board's verified runs, and no claim.
    for (const char* board : {"tower", "jetpack", "shaft"}) EXPECT_EQ(ok(kList + "?board=" + board), json::array()) << board;
    // Saved straight to the store under the plain board id, the way a verified run is ranked; the
    // scores sent by address above went to the claims and stay out of this listing.
    store->save("jetpack", "Cy", 12);
    store->save(kTowerBoard, "Cy", 4);
    EXPECT_EQ(names(ok(kList + "?board=jetpack&limit=5")), (Rows{{"Cy", 12}}));
    EXPECT_EQ(ok(kList), ok(kList + "?board=tower")) << "no board named is the tower's";
    EXPECT_EQ(names(ok(kList)), (Rows{{"Cy", 4}}));
    // A well-formed id that nobody has played on is an empty board with status 200, not an error.
    EXPECT_EQ(ok(kList + "?board=nobody-plays-here"), json::array());
}

TEST_P(ScoreBoardsTest, ABadBoardIdIsRefusedOnBothAddresses) {
    // Appended, not concatenated in a list: GCC 12 at -O3 misreads that as an overflow.
    std::vector<std::string> addresses{kSave, kList};
    // Both addresses end in an open board parameter, so the same bad id can be added to each.
    // Name, score and limit are valid, which leaves the id as the cause of a refusal.
    addresses[0] += "Ada/10?board=";
    addresses[1] += "?limit=3&board=";
    // Covers an empty id, a capital, an encoded space, a plus, a slash, a dot, non-ASCII letters,
    // a quote, a broken escape and excess length: 26 letters and 7 digits make 33 characters, one
    // more than is allowed.
    for (const char* bad : {"", "Jetpack", "jet%20pack", "jet+pack", "jet/pack", "jet.pack", "%C3%A9t%C3%A9", "jet%27pack",
                            "abcdefghijklmnopqrstuvwxyz0123456", "%zz"}) {
        for (std::string target : addresses) {
            target += bad;
            auto [status, body] = get(target);
            EXPECT_EQ(status, 400) << target;
            json j = json::parse(body, nullptr, false);
            EXPECT_TRUE(j.is_object() && j["error"].is_string()) << target << ": " << body;
        }
    }
    // Looks at the tower's claims, where a score would end up if a bad or empty id were taken for
    // no board at all.
    EXPECT_EQ(claims(), json::array()) << "nothing refused was stored";
    EXPECT_EQ(ok(kSave + "Ada/10?board=abcdefghijklmnopqrstuvwxyz012345")["score"], 10) << "32 characters is fine";
    EXPECT_EQ(ok(kSave + "Ada/11?board=a_b-9")["score"], 11);
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreBoardsTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// The scores table as servers before boards made it, with two players on it.
class OldDatabaseTest : public ScoreBoardsTest {
protected:
    // The old table has to be in place before the store opens this database, since opening is what
    // moves it to boards. Ids 7 and 9 leave gaps, so rows that were numbered anew would show. Both
    // players have 40, and Ada's lower reached value puts her first.
    void prepare(const std::string& db) override {
        if (GetParam() == "sqlite") {
            sqlite3* s = nullptr;
            ASSERT_EQ(sqlite3_open(db.c_str(), &s), SQLITE_OK);
            char* error = nullptr;
            int rc = sqlite3_exec(s,
                                  "CREATE TABLE scores(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,"
                                  " score INTEGER NOT NULL, reached INTEGER NOT NULL);"
                                  "CREATE INDEX scores_rank ON scores(score DESC, reached ASC);"
                                  "INSERT INTO scores(id, name, score, reached) VALUES(7, 'Ada', 40, 1), (9, 'Bob', 40, 2);",
                                  nullptr, nullptr, &error);
            EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
            // SQLite allocates the message itself, so it goes back through sqlite3_free(), which
            // accepts null when nothing failed.
            sqlite3_free(error);
            sqlite3_close(s);
        } else {
            PGconn* c = PQconnectdb(db.c_str());
            // PQexec() returns the result of the last statement, here the SELECT, so
            // PGRES_TUPLES_OK means the ones before it worked too. The INSERT leaves out reached,
            // which the sequence fills in row order. Ids given by hand don't advance
            // scores_id_seq, so setval() moves it to 9 and the next id is 10.
            PGresult* r = PQexec(c,
                                 "CREATE SEQUENCE scores_reached;"
                                 "CREATE TABLE scores(id SERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
                                 " score INTEGER NOT NULL, reached BIGINT NOT NULL DEFAULT nextval('scores_reached'));"
                                 "CREATE INDEX scores_rank ON scores(score DESC, reached ASC);"
                                 "INSERT INTO scores(id, name, score) VALUES(7, 'Ada', 40), (9, 'Bob', 40);"
                                 "SELECT setval('scores_id_seq', 9);");
            // The message belongs to the connection, so it is read before PQfinish() frees it.
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
            PQclear(r);
            PQfinish(c);
        }
    }
};

TEST_P(OldDatabaseTest, KeepsItsRowsAsTheTowersClaimsAndGainsBoards) {
    EXPECT_EQ(claims(), json::parse(R"([{"id":7,"name":"Ada","score":40},{"id":9,"name":"Bob","score":40}])"))
        << "the same rows, ids and tie order as before";
    EXPECT_EQ(ok(kList), json::array()) << "none of them was played again: none is shown";
    json lower = ok(kSave + "Ada/12");
    EXPECT_EQ(lower["id"], 7);
    EXPECT_EQ(lower["score"], 40) << "still one best per name on the tower's board";
    EXPECT_EQ(lower["improved"], false);
    // Bob and Ada were tied at 40 with Ada ahead; one more metre is enough to pass her.
    EXPECT_EQ(ok(kSave + "Bob/41")["rank"], 1);

    // The old table allowed a name once in total, so this save works only if that constraint now
    // covers name and board together.
    json jet = ok(kSave + "Ada/5?board=jetpack");
    EXPECT_EQ(jet["score"], 5) << "the same name may now hold a best on another board";
    EXPECT_GT(jet["id"].get<int>(), 9) << "new entries take ids after the old ones";
    EXPECT_EQ(names(claims()), (Rows{{"Bob", 41}, {"Ada", 40}}));
    EXPECT_EQ(names(claims("jetpack")), (Rows{{"Ada", 5}}));

    // Opening the moved database again changes nothing: what verified runs rank stays shown.
    store->save(kTowerBoard, "Cy", 30);
    // A second store on the same database meets tables that have already been moved; moving them
    // twice could lose rows or turn Cy's verified best into a claim.
    std::unique_ptr<ScoreStore> again = openStore(database());
    // Has to be an ASSERT, because the next check reads the first element and must not run on an
    // empty list.
    ASSERT_EQ(again->top(claimsBoard(kTowerBoard), 10).size(), 2u);
    EXPECT_EQ(again->top(claimsBoard(kTowerBoard), 10)[0].score, 41);
    EXPECT_EQ(again->top(claimsBoard("jetpack"), 10).size(), 1u);
    EXPECT_EQ(names(ok(kList)), (Rows{{"Cy", 30}}));
    // Dee's 35 beats Cy's 30, the one verified score. If the claims of 41 and 40 still counted on
    // this board, the rank would be 3.
    EXPECT_EQ(again->save(kTowerBoard, "Dee", 35).rank, 1) << "the rank tree moved with the claims";
}

// Needed although the base suite has its own: each suite's TEST_P tests are instantiated
// separately, and the board tests of the parent class are not run again on the old database.
INSTANTIATE_TEST_SUITE_P(Stores, OldDatabaseTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vss::test
