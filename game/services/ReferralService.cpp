/*
 * Holds posted events in a queue until deliver() runs after start(), then hands each one to the
 * handlers of its kind in the order they subscribed.
 */
#include "game/services/ReferralService.h"

#include <algorithm>

namespace vs {

std::string ReferralEvent::text() const {
    std::string flag = firstLaunch ? "true" : "false";
    if (kind == Kind::ReceivedShareOpened) return "ReceivedShareOpened{sender: " + userId + ", firstLaunch: " + flag + "}";
    return "SentShareOpened{receiver: " + userId + ", firstLaunch: " + flag + "}";
}

namespace {
// Handlers are plain function pointers, so a repeat is found by comparing addresses; a null one is
// dropped here, which lets deliver() call without checking.
void addOnce(std::vector<ReferralService::Handler>& list, ReferralService::Handler h) {
    if (h && std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}
}  // namespace

void ReferralService::subscribeReceived(Handler h) { addOnce(received_, h); }
void ReferralService::subscribeSent(Handler h) { addOnce(sent_, h); }
void ReferralService::start() { started_ = true; }

void ReferralService::post(ReferralEvent event) { queue_.push_back(std::move(event)); }

void ReferralService::deliver() {
    // Events posted before start() stay queued.
    if (!started_ || queue_.empty()) return;
    std::vector<ReferralEvent> now;
    now.swap(queue_);  // a handler that posts again is heard at the next delivery
    for (const ReferralEvent& e : now)
        for (Handler h : e.kind == ReferralEvent::Kind::ReceivedShareOpened ? received_ : sent_) h(e);
}

}  // namespace vs
