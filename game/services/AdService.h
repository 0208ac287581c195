#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Module.h"
#include "engine/core/Object.h"

namespace vs {

class Engine;

enum class AdResult { Failed, Skipped, Finished };

// What the advertising service tells the game. Every call comes on the main thread, from the
// service's update, never inside the call that caused it.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void onPlacementReady(const std::string& placement) = 0;
    virtual void onServiceError(const std::string& message) = 0;
    virtual void onAdStarted(const std::string& placement) = 0;
    virtual void onAdFinished(const std::string& placement, AdResult result) = 0;
};

// The advertising service on this machine: house advertisements from assets/config/ads.json
// (the daily climb, the leaderboard...). A placement is ready a short load after initialising
// and again after each showing; the banner is a strip at the bottom centre, between the two
// on-screen controls; the interstitial is a full-screen panel with a countdown and a skip button.
// Its result is what the player did: watched to the end (finished) or skipped; with the setting
// "adsFail" = 1 every showing fails (for tests and for trying the failure path). A module of the
// game's engine: it lives as long as the engine.
class AdService : public Module {
public:
    void start(Engine& engine) override { engine_ = &engine; }

    void addListener(AdListener* listener);
    void removeListener(AdListener* listener);
    // Only the first call counts: the service lives as long as its engine.
    void initialise(const std::string& gameId, bool testMode);
    bool initialised() const { return initialised_; }
    bool isReady(const std::string& placement) const;
    void show(const std::string& placement);
    void setBannerPositionBottomCenter() { bannerBottomCenter_ = true; }
    void showBanner(const std::string& placement);

    // Once a frame, on the main thread: loads, countdowns, the banner in the current scene, and
    // the events waiting for the listeners.
    void update();

    bool bannerShown() const { return bannerShown_; }
    bool showing() const { return !showing_.empty(); }
    int showRequests() const { return showRequests_; }
    // The player's answer to the interstitial on screen (its skip button, or the end of its countdown).
    void finishShowing(AdResult result);

    // What a replay needs to start the service where the recorded run had it.
    nlohmann::json state() const;
    void restore(const nlohmann::json& state);

private:
    struct Event {
        enum class Kind { Ready, Error, Started, Finished } kind;
        std::string placement;
        AdResult result = AdResult::Finished;
    };
    void startShowing(const std::string& placement);
    void keepBanner();
    void hideBannerUnderPanels(Object& banner) const;
    void keepPanel();
    const nlohmann::json* houseAd() const;

    Engine* engine_ = nullptr;
    std::vector<AdListener*> listeners_;
    std::vector<Event> events_;
    bool initialised_ = false;
    bool testMode_ = false;
    bool fail_ = false;
    nlohmann::json config_;
    std::vector<std::string> bannerHiddenUnder_;  // panels the banner must not lie over, read once
    std::map<std::string, double> loading_;       // placement -> seconds until ready
    std::map<std::string, bool> ready_;
    std::vector<std::string> queue_;  // interstitials asked for while one shows
    std::string showing_;
    double countdown_ = 0;
    int adIndex_ = 0;
    int showRequests_ = 0;
    bool bannerBottomCenter_ = false;
    bool bannerShown_ = false;
    std::string bannerPlacement_;
    ObjectRef bannerObject_;
    // The hiddenUnder panels of the banner's scene (parts of its canvas, as the banner is), found
    // once when the banner is made: a search by name each frame costs a walk over every object.
    std::vector<ObjectRef> bannerCovers_;
    ObjectRef panelObject_;
};

}  // namespace vs
