// Every rate limit on each store: past it the request gets 429 with Retry-After and a one-line
// error, per install (its secret) and per address, whatever else the request holds.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ServerFixture.h"
#include "server/RateLimits.h"

namespace vss::test {
namespace {

using nlohmann::json;

// Sends real requests past small limits and checks both the refusal and the recovery. The fixture
// cuts the limits to two per install and four per address, and a table supplies one sender for
// each kind of request. A single loop then takes each kind through the same script: fill the
// install's limit, fill the address's limit with other installs, forget the old events, and try
// once more. All requests come from one client address, so changing the secret changes the install
// and nothing else.
class RateLimitsTest : public ServerFixture {
protected:
    // Two per install and four per address for everything.
    ServerSettings settings() const override {
        ServerSettings s;
        s.sharesPerInstallPerHour = s.runsPerInstallPerHour = s.nameClaimsPerInstallPerDay = 2;
        s.sharesPerAddressPerHour = s.runsPerAddressPerHour = s.nameClaimsPerAddressPerDay = s.opensPerAddressPerHour = 4;
        return s;
    }
    // Install 1 gives "install-secret-1001"; different numbers are different installs to the
    // server.
    static std::string secret(int install) { return "install-secret-" + std::to_string(1000 + install); }
};

TEST_P(RateLimitsTest, PastEachLimitTheRequestGets429WithRetryAfter) {
    const json replay = {{"format", "vaultspire-replay"},
                         {"version", 1},
                         {"scene", "gameplay"},
                         {"seed", 7},
                         {"player", {{"name", "Ada"}, {"id", "ada1"}}},
                         {"frames", 120},
                         {"events", json::array()}};
    // Shared up front so that the opens case has a replay to open. Install 99 is not among the
    // installs 1 to 6 used below, so no open comes from the sharer.
    auto [shared, sharedBody] = post("/vaultspire-php/public/replays", json{{"secret", secret(99)}, {"replay", replay}}.dump());
    ASSERT_EQ(shared, 201) << sharedBody;
    const std::string opens = "/vaultspire-php/public/replays/" + json::parse(sharedBody)["id"].get<std::string>() + "/opens";
    // The share above was itself counted; removing it lets the cases start from zero.
    store->sql("DELETE FROM rate_events", {});

    struct Case {
        const char* what;
        bool perInstall;  // an open counts once per install anyway: only its address is limited
        int64_t window;
        // The install chooses the secret and n is the running number of the request. Name claims
        // use n to ask for a new name each time, so that a refusal comes from the limit and not
        // from a name already taken.
        std::function<httplib::Result(int install, int n)> send;
    };
    const std::vector<Case> cases = {
        {"shares", true, 3600,
         [&](int install, int) {
             return client->Post("/vaultspire-php/public/replays", json{{"secret", secret(install)}, {"replay", replay}}.dump(),
                                 "text/plain");
         }},
        {"runs", true, 3600,
         [&](int install, int) {
             return client->Post("/vaultspire-php/public/runs", json{{"secret", secret(install)}, {"replay", replay}}.dump(),
                                 "text/plain");
         }},
        {"tickets (they count as runs)", true, 3600,
         [&](int install, int) {
             return client->Post("/vaultspire-php/public/runs/ticket", json{{"secret", secret(install)}}.dump(), "text/plain");
         }},
        {"name claims", true, 86'400,
         [&](int install, int n) {
             return client->Post("/vaultspire-php/public/names",
                                 json{{"secret", secret(install)}, {"name", "Name " + std::to_string(n)}}.dump(), "text/plain");
         }},
        {"opens", false, 3600,
         [&](int install, int) {
             return client->Post(
                 opens.c_str(),
                 json{{"receiver", "r" + std::to_string(install)}, {"firstLaunch", false}, {"secret", secret(install)}}.dump(),
                 "text/plain");
         }},
    };
    for (const Case& c : cases) {
        // Each case ends with one accepted request. Runs and tickets share a count, so without
        // this the tickets would start with one place already used.
        store->sql("DELETE FROM rate_events", {});
        int n = 0;
        auto expectRefused = [&](int install, const char* limit) {
            httplib::Result r = c.send(install, n++);
            ASSERT_TRUE(r) << c.what;
            EXPECT_EQ(r->status, 429) << c.what << ", " << limit << ": " << r->body;
            EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << c.what << ": " << r->body;
            // A missing or unreadable header becomes 0, which fails the lower bound below.
            int64_t wait = std::atoll(r->get_header_value("Retry-After").c_str());
            EXPECT_TRUE(wait >= 1 && wait <= c.window) << c.what << ": Retry-After " << wait;
        };
        auto expectTaken = [&](int install) {
            httplib::Result r = c.send(install, n++);
            ASSERT_TRUE(r) << c.what;
            // The endpoints answer success with different codes, so anything under 300 counts as
            // taken.
            EXPECT_LT(r->status, 300) << c.what << ": " << r->body;
        };
        // One install: its own limit first; then other installs from the same address up to the address's.
        expectTaken(1);
        // With a limit per install the senders are 1, 1, 1 (refused), 3, 4 and 5 (refused); for
        // opens they are 1, 2, 3, 4 and 5 (refused). Install 5 is new both times, so its refusal
        // can come only from the address. The refused third request must not use up one of the
        // address's places, or install 4 would be the fifth and be turned away.
        expectTaken(c.perInstall ? 1 : 2);
        if (c.perInstall) expectRefused(1, "per install");
        expectTaken(3);
        expectTaken(4);
        expectRefused(5, "per address");
        // A day on, no window counts what was: the events go, and the address may again.
        EXPECT_GT(forgetRateEvents(*store, unixNow() + kLongestRateWindow + 1), 0) << c.what;
        // A fresh install, so what is tested is that the address is free again.
        expectTaken(6);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RateLimitsTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vss::test
