/*
 * Turns lost runs and presses of Continue into requests for advertisements, and acts on their
 * results. A loss reaches countLoss, which may call AdShow; that starts a ShowAd routine, which
 * waits for the placement and then asks the service to show it. onFrame drives the service's
 * update, and the outcome comes back through onAdFinished, which resets the counter or continues
 * the run.
 */
#include "game/services/Ads.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/combat/Bullet.h"
#include "game/run/Ui.h"
#include "game/services/AdsConfig.h"

namespace vs {

void Ads::describe(Schema<Ads>& s) {
    s.field("placement", &Ads::placement).field("BannerPlacement", &Ads::BannerPlacement).field("adId", &Ads::adId);
    s.field("Ui", &Ads::ui).field("bullet", &Ads::bullet);
    s.field("DeathNumber", &Ads::DeathNumber).field("interstitialsAsked", &Ads::interstitialsAsked);
    s.field("lossesPerInterstitial", &Ads::lossesPerInterstitial);
    s.op("AdShow", &Ads::AdShow);
}

// The program's one copy goes with its engine, before the service does.
Ads::~Ads() {
    if (service_) service_->removeListener(this);
}

void Ads::onStart() {
    // The count includes this copy. A surplus one leaves before it subscribes or sets service_, so
    // its onFrame and destructor do nothing.
    if (engine().count<Ads>() != 1) {
        engine().destroy(&object());
        return;
    }
    DeathNumber = 0;
    object().keepOnLoad();
    placement = "Interstitial_Android";
    BannerPlacement = "Banner_Android";
    adId = adGameId(engine());
    if (RunOutcome* outcome = runOutcome(engine())) lost_ = outcome->onLost([this](auto) { countLoss(); });
    service_ = engine().findModule<AdService>();
    if (!service_) return;  // an engine without the game's services: the counter still counts
    service_->addListener(this);
    if (!adsBuilt()) return;  // a store build without advertising: the counter still counts, nothing shows
    service_->initialise(adId, true);
    start(ShowBannerWhenReady());
}

void Ads::onFrame() {
    if (!service_) return;
    // The update goes first, so that offerContinue judges by this frame's readiness and results.
    service_->update();
    offerContinue();
}

void Ads::onPhysicsStep() {
    if (!bullet)
        if (Object* player = engine().findWithTag("Player")) bullet = player->get<Bullet>();
    if (!ui)
        if (Object* world = engine().findWithTag("World")) ui = world->get<Ui>();
}

void Ads::countLoss() {
    // With 4, three losses raise the counter from 0 to 3, and the fourth finds 3 and asks. The
    // counter then stays at 3, so the next loss asks again unless onAdFinished has reset it. Zero
    // or a negative setting acts as 1.
    if (DeathNumber == std::max(1, lossesPerInterstitial) - 1)
        AdShow();
    else if (DeathNumber < std::numeric_limits<int>::max())  // a value set from outside never overflows
        ++DeathNumber;
}

void Ads::AdShow() {
    ++interstitialsAsked;
    start(ShowAd());
}

Routine Ads::ShowBannerWhenReady() {
    AdService& service = *service_;
    while (!service.isReady(BannerPlacement)) co_await seconds(0.5f);
    service.setBannerPositionBottomCenter();
    service.showBanner(BannerPlacement);
}

Routine Ads::ShowAd() {
    if (!service_) co_return;
    AdService& service = *service_;
    while (!service.isReady(placement)) co_await nextFrame();
    service.show(placement);
}

void Ads::hideContinue() {
    if (Ui* u = ui.get()) setShown(u->ContinueButton, false);
}

// A lost run that has not yet continued is offered "Continue" while an advertisement is ready.
void Ads::offerContinue() {
    Ui* u = ui.get();
    Bullet* b = bullet.get();
    if (!u || !b || !adsBuilt()) return;
    Object* button = u->ContinueButton.get();
    if (!button) return;
    // A new scene brings a new button, which is bound once; clearing first leaves our handler as
    // its only one.
    if (boundButton_.get() != button) {
        if (Button* widget = button->get<Button>()) {
            widget->onClick.clear();
            widget->onClick.add([this] {
                continueAsked_ = true;
                AdShow();
                hideContinue();
            });
        }
        boundButton_ = ObjectRef(button);
    }
    AdService& service = *service_;
    // continueAsked_ keeps the button from coming back between the press and the result.
    bool offer = b->lost && continuedRun_.get() != b && !continueAsked_ && !service.showing() && service.isReady(placement);
    if (offer && !button->active()) button->setActive(true);
}

void Ads::onPlacementReady(const std::string&) {}

void Ads::onServiceError(const std::string& message) {
    log::line("ads: " + message);
    hideContinue();
}

void Ads::onAdStarted(const std::string&) {}

void Ads::onAdFinished(const std::string&, AdResult result) {
    // The request is used up whatever the result, so a later advertisement cannot continue a run
    // by it.
    bool wantedContinue = continueAsked_;
    continueAsked_ = false;
    // A failure returns before the reset below, so the counter keeps its value.
    if (result == AdResult::Failed) {
        hideContinue();
        if (Bullet* b = bullet.get()) b->LoseAgain();
        return;
    }
    hideContinue();
    DeathNumber = 0;
    // Watched to the end after pressing Continue: the lost run goes on, once.
    Bullet* b = bullet.get();
    if (wantedContinue && result == AdResult::Finished && b && b->lost && continuedRun_.get() != b) {
        // Marked before continuing, so that losing again with the same Bullet brings no second
        // offer.
        continuedRun_ = Ref<Bullet>(b);
        b->ContinueGame();
    }
}

}  // namespace vs
