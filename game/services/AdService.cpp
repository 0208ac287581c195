/*
 * Runs house advertisements on a real-time clock: placements load, become ready, wait in a queue
 * and are shown one at a time, with a banner beside them. Initialising reads the configuration and
 * starts the load countdowns, and the per-frame update moves everything on from there. Requests
 * and state changes don't call listeners directly; they queue events, which the update hands out
 * as its last step. The scene objects are only a view of the service's own state, so they can be
 * rebuilt from it. That state can also be saved as JSON and restored, once initialising has made
 * the placement names known.
 */
#include "game/services/AdService.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace vs {

namespace {

// Depth-first search below root, which is not tested itself. A match deep inside an earlier child
// wins over a later direct child of the same name; nullptr when there is none.
Object* childNamed(Object& root, std::string_view name) {
    for (Object* c : root.transform.children()) {
        if (c->name == name) return c;
        if (Object* deeper = childNamed(*c, name)) return deeper;
    }
    return nullptr;
}

// A null root, a missing child or a child without a Text is passed over silently, so a prefab may
// leave out a label.
void setText(Object* root, std::string_view name, const std::string& text) {
    if (!root) return;
    if (Object* o = childNamed(*root, name))
        if (Text* t = o->get<Text>()) t->text = text;
}

double number(const nlohmann::json& config, const char* key, double fallback) {
    auto it = config.find(key);
    return it != config.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace

// Adding the same listener twice keeps one entry, so each event reaches it once. The pointer is
// not owned.
void AdService::addListener(AdListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void AdService::removeListener(AdListener* listener) { std::erase(listeners_, listener); }

// Works once: later calls return at the guard, even when the first found a damaged configuration.
// Before the engine is set it does nothing and can be called again.
void AdService::initialise(const std::string& gameId, bool testMode) {
    if (initialised_ || !engine_) return;
    Engine& engine = *engine_;
    initialised_ = true;
    testMode_ = testMode;
    fail_ = engine.settings().getInt("adsFail") != 0;
    std::ifstream in(engine.config().assetsDir / "config" / "ads.json", std::ios::binary);
    // With exceptions off, damaged text parses to a discarded value, which is not an object and so
    // fails the check below.
    config_ = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!config_.is_object() || !config_.contains("placements") || !config_["placements"].is_object()) {
        log::warn("ads: assets/config/ads.json is missing or damaged; no advertisements");
        config_ = nlohmann::json::object({{"placements", nlohmann::json::object()}});
        events_.push_back({Event::Kind::Error, "", AdResult::Failed});
        return;
    }
    log::line("ads: house advertisements for game " + (gameId.empty() ? std::string("(no id)") : gameId) +
              (testMode ? " in test mode" : ""));
    // The keys of loading_ become the list of known placements: restore() drops names that are not
    // in it.
    for (auto it = config_["placements"].begin(); it != config_["placements"].end(); ++it)
        loading_[it.key()] = number(config_, "loadSeconds", 1.5);
    if (auto it = config_.find("banner"); it != config_.end() && it->is_object())
        if (auto under = it->find("hiddenUnder"); under != it->end() && under->is_array())
            for (const nlohmann::json& name : *under)
                if (name.is_string()) bannerHiddenUnder_.push_back(name.get<std::string>());
}

bool AdService::isReady(const std::string& placement) const {
    auto it = ready_.find(placement);
    return it != ready_.end() && it->second;
}

// The index grows with each finished advertisement and wraps over the list: with 3 entries, index
// 4 picks entry 1. The pointer leads into config_, so it holds only while config_ is unchanged.
const nlohmann::json* AdService::houseAd() const {
    auto it = config_.find("houseAds");
    if (it == config_.end() || !it->is_array() || it->empty()) return nullptr;
    const nlohmann::json& ad = (*it)[static_cast<size_t>(adIndex_) % it->size()];
    return ad.is_object() ? &ad : nullptr;
}

void AdService::show(const std::string& placement) {
    ++showRequests_;
    if (!isReady(placement)) {
        events_.push_back({Event::Kind::Error, placement, AdResult::Failed});
        return;
    }
    // One interstitial on screen at a time; the next waits for it.
    queue_.push_back(placement);
}

// Showing the banner does not use up the placement's readiness, unlike startShowing(). The object
// itself is made by keepBanner() at the next update.
void AdService::showBanner(const std::string& placement) {
    if (!isReady(placement)) return;
    bannerShown_ = true;
    bannerPlacement_ = placement;
}

void AdService::startShowing(const std::string& placement) {
    ready_[placement] = false;
    loading_[placement] = number(config_, "loadSeconds", 1.5);  // the next one loads meanwhile
    // The forced failure reports Finished without a Started before it, and leaves showing_ empty,
    // so the queue goes on at the next update.
    if (fail_) {
        events_.push_back({Event::Kind::Finished, placement, AdResult::Failed});
        return;
    }
    showing_ = placement;
    countdown_ = number(config_, "interstitialSeconds", 5);
    events_.push_back({Event::Kind::Started, placement, AdResult::Finished});
    keepPanel();
}

// Reached from the countdown and from the skip button; the guard makes a second call harmless. The
// event must take the name before showing_ is cleared.
void AdService::finishShowing(AdResult result) {
    if (showing_.empty()) return;
    events_.push_back({Event::Kind::Finished, showing_, result});
    showing_.clear();
    ++adIndex_;
    if (Object* panel = panelObject_.get()) panel->engine().destroy(panel);
    panelObject_ = {};
}

// The panel and the banner live in the scene's canvas: after a restart they are put back.
void AdService::keepPanel() {
    Engine& engine = *engine_;
    Object* panel = panelObject_.get();
    if (!panel) {
        Canvas* canvas = engine.findComponent<Canvas>();
        if (!canvas) return;
        panel = engine.spawn("ad_interstitial", {0, 0, 0}, &canvas->object());
        panelObject_ = ObjectRef(panel);
        if (!panel) return;
        if (const nlohmann::json* ad = houseAd()) {
            setText(panel, "AdTitle", ad->value("title", ""));
            setText(panel, "AdBody", ad->value("text", ""));
        }
        if (Object* skip = childNamed(*panel, "AdSkipButton"))
            if (Button* b = skip->get<Button>()) b->onClick.add([this] { finishShowing(AdResult::Skipped); });
    }
    double skipAfter = number(config_, "skipAfterSeconds", 2);
    double total = number(config_, "interstitialSeconds", 5);
    // Total minus countdown is the time already shown: with 5 and 2 seconds, the button is hidden
    // at 3.2 left (1.8 shown) and appears at 2.9 left (2.1 shown).
    if (Object* skip = childNamed(*panel, "AdSkipButton")) skip->setActive(total - countdown_ >= skipAfter);
    // Rounded up, so 3.2 reads 4 and the text does not reach 0 while time is left.
    setText(panel, "AdCountdown", "Ends in " + std::to_string(static_cast<int>(std::ceil(countdown_))));
}

// Out of sight while a panel that fills the screen is open: it would lie over the panel's edge.
void AdService::hideBannerUnderPanels(Object& banner) const {
    bool covered = false;
    for (const ObjectRef& ref : bannerCovers_)
        if (const Object* panel = ref.get(); panel && panel->active()) covered = true;
    // The banner should be active exactly when it is not covered; equal values mean it is in the
    // wrong state, so setActive runs only on a change.
    if (banner.activeSelf() == covered) banner.setActive(!covered);
}

void AdService::keepBanner() {
    if (!bannerShown_) return;
    if (Object* shown = bannerObject_.get()) {
        hideBannerUnderPanels(*shown);
        return;
    }
    Engine& engine = *engine_;
    Canvas* canvas = engine.findComponent<Canvas>();
    if (!canvas) return;
    Vec3 at{0, -875, 0};
    if (auto it = config_.find("banner"); it != config_.end() && it->is_object()) {
        auto p = it->find("position");
        if (p != it->end() && p->is_array() && p->size() == 2 && (*p)[0].is_number() && (*p)[1].is_number())
            at = {(*p)[0].get<float>(), (*p)[1].get<float>(), 0};
    }
    Object* banner = engine.spawn("ad_banner", at, &canvas->object());
    bannerObject_ = ObjectRef(banner);
    // Looked up once per spawned banner, since a new scene has new objects. A panel must exist by
    // now to hide this banner.
    bannerCovers_.clear();
    for (Object* o : engine.objects())
        if (std::find(bannerHiddenUnder_.begin(), bannerHiddenUnder_.end(), o->name) != bannerHiddenUnder_.end())
            bannerCovers_.emplace_back(o);
    if (const nlohmann::json* ad = houseAd()) setText(banner, "AdBannerText", ad->value("banner", ""));
    if (banner) hideBannerUnderPanels(*banner);
}

void AdService::update() {
    if (!initialised_) return;
    double dt = engine_->time().unscaledDelta();  // advertisements run on the real clock, paused game or not
    for (auto& [placement, left] : loading_) {
        // A finished countdown stays in the map at or below 0; passing over it keeps Ready from
        // being queued again at each update.
        if (left <= 0) continue;
        left -= dt;
        if (left <= 0) {
            ready_[placement] = true;
            events_.push_back({Event::Kind::Ready, placement, AdResult::Finished});
        }
    }
    if (!showing_.empty()) {
        countdown_ -= dt;
        if (countdown_ <= 0)
            finishShowing(AdResult::Finished);
        else
            keepPanel();
    }
    // Comes after the countdown step, so the next advertisement can start in the same update that
    // ended the last one.
    if (showing_.empty() && !queue_.empty()) {
        std::string next = queue_.front();
        queue_.erase(queue_.begin());
        startShowing(next);
    }
    keepBanner();

    std::vector<Event> now;
    now.swap(events_);  // a listener that asks again is answered at a later update
    // A callback may add or remove listeners, which would upset a loop over listeners_ itself. One
    // added now is first called at a later update.
    std::vector<AdListener*> listeners = listeners_;
    for (const Event& e : now)
        for (AdListener* l : listeners) {
            switch (e.kind) {
                case Event::Kind::Ready: l->onPlacementReady(e.placement); break;
                case Event::Kind::Error:
                    l->onServiceError(e.placement.empty() ? "ads are unavailable" : "placement " + e.placement + " is not ready");
                    break;
                case Event::Kind::Started: l->onAdStarted(e.placement); break;
                case Event::Kind::Finished: l->onAdFinished(e.placement, e.result); break;
            }
        }
}

nlohmann::json AdService::state() const {
    nlohmann::json s = nlohmann::json::object();
    s["initialised"] = initialised_;
    s["loading"] = loading_;
    s["ready"] = ready_;
    s["banner"] = bannerShown_;
    s["showing"] = showing_;
    s["countdown"] = countdown_;
    s["queue"] = queue_;
    s["ad"] = adIndex_;
    return s;
}

// Call after initialise(), which fills loading_; values of the wrong type or for unknown
// placements are ignored. No panel is made here: update() builds it from showing_.
void AdService::restore(const nlohmann::json& s) {
    if (!s.is_object()) return;
    auto flag = [&](const char* key, bool fallback) {
        auto it = s.find(key);
        return it != s.end() && it->is_boolean() ? it->get<bool>() : fallback;
    };
    bannerShown_ = flag("banner", bannerShown_);
    if (auto it = s.find("loading"); it != s.end() && it->is_object())
        for (auto p = it->begin(); p != it->end(); ++p)
            if (p->is_number() && loading_.count(p.key())) loading_[p.key()] = p->get<double>();
    if (auto it = s.find("ready"); it != s.end() && it->is_object())
        for (auto p = it->begin(); p != it->end(); ++p)
            if (p->is_boolean() && loading_.count(p.key())) ready_[p.key()] = p->get<bool>();
    // A negative index would turn into a huge size_t in houseAd(), so it is raised to 0.
    if (auto it = s.find("ad"); it != s.end() && it->is_number_integer()) adIndex_ = std::max(0, it->get<int>());
    if (auto it = s.find("showing"); it != s.end() && it->is_string() && loading_.count(it->get<std::string>())) {
        showing_ = it->get<std::string>();
        // A saved 90 becomes 60, and a missing countdown becomes 0, which ends the advertisement
        // at the next update.
        countdown_ = std::clamp(number(s, "countdown", 0), 0.0, 60.0);
    }
    if (auto it = s.find("queue"); it != s.end() && it->is_array())
        for (const nlohmann::json& q : *it)
            if (q.is_string() && loading_.count(q.get<std::string>()) && queue_.size() < 16)
                queue_.push_back(q.get<std::string>());
    events_.clear();  // what the recorded service had delivered is not delivered twice
}

}  // namespace vs
