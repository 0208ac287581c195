#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "game/combat/RunOutcome.h"
#include "game/services/AdService.h"

namespace vs {

class Bullet;
class Ui;

// The banner for as long as the game runs, an interstitial at every fourth lost run (RunOutcome;
// lossesPerInterstitial), and the lose screen's "Continue": watching an advertisement to the end
// continues the lost run, once per run. One copy lives for the whole program; copies that a scene
// reload brings remove themselves at their first frame.
class Ads : public Component, public AdListener {
public:
    static void describe(Schema<Ads>& s);

    std::string placement;
    std::string BannerPlacement;
    std::string adId;
    Ref<Ui> ui;  // "Ui" in scenes
    Ref<Bullet> bullet;
    int DeathNumber = 0;
    int lossesPerInterstitial = 4;  // the lost run that asks for an interstitial: every fourth
    int interstitialsAsked = 0;     // ShowAd routines started, for the curious and the tests

    void AdShow();
    Routine ShowAd();
    Routine ShowBannerWhenReady();

    void onPlacementReady(const std::string& placement) override;
    void onServiceError(const std::string& message) override;
    void onAdStarted(const std::string& placement) override;
    void onAdFinished(const std::string& placement, AdResult result) override;

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    ~Ads() override;

private:
    // The death counter, at each lost run: the last loss of a round asks for the interstitial and
    // stays there until an advertisement is watched or skipped.
    void countLoss();
    void hideContinue();
    void offerContinue();
    AdService* service_ = nullptr;  // the engine's, for the copy that lives on
    bool continueAsked_ = false;    // the player pressed Continue: a finished advertisement continues
    Ref<Bullet> continuedRun_;      // the run that has had its continue
    ObjectRef boundButton_;         // the Continue button that calls us
    RunOutcome::Subscription lost_;
};

}  // namespace vs
