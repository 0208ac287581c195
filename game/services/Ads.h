#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "game/services/AdService.h"

namespace vs {

class Bullet;
class Ui;

// The banner for as long as the game runs, an interstitial at every fourth lost run, and the
// lose screen's "Continue": watching an advertisement to the end continues the lost run, once
// per run. One copy lives for the whole program; copies that a scene reload brings remove
// themselves at their first frame.
class Ads : public Component, public AdListener {
public:
    static void describe(Schema<Ads>& s);

    std::string placement;
    std::string BannerPlacement;
    std::string adId;
    Ref<Ui> ui;  // "Ui" in scenes
    Ref<Bullet> bullet;
    int DeathNumber = 0;
    int interstitialsAsked = 0;  // ShowAd routines started, for the curious and the tests

    void AdShow();
    Routine ShowAd();
    Routine ShowBannerWhenReady();
    // Part of the old name kept for scenes that bind it.
    void StartShowAd() { AdShow(); }

    void onPlacementReady(const std::string& placement) override;
    void onServiceError(const std::string& message) override;
    void onAdStarted(const std::string& placement) override;
    void onAdFinished(const std::string& placement, AdResult result) override;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    ~Ads() override;

private:
    void hideContinue();
    void offerContinue();
    bool primary_ = false;
    bool continueAsked_ = false;   // the player pressed Continue: a finished advertisement continues
    Ref<Bullet> continuedRun_;     // the run that has had its continue
    ObjectRef boundButton_;        // the Continue button that calls us
};

}  // namespace vs
