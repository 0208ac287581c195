/*
 * Keeps two listener lists, for lost and for continued runs, and calls their entries in order of
 * subscription. Each Subscription holds a weak pointer to the lists and an id, and removes its
 * entry when it is destroyed or assigned over.
 */
#include "game/combat/RunOutcome.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace vs {

struct RunOutcome::Subscription::Lists {
    // Ids start at 1 because 0 marks a subscription that holds nothing.
    uint64_t next = 1;
    std::vector<std::pair<uint64_t, LostListener>> lost;
    std::vector<std::pair<uint64_t, ContinuedListener>> continued;
};

RunOutcome::RunOutcome() : lists_(std::make_shared<Subscription::Lists>()) {}

RunOutcome::Subscription& RunOutcome::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Leaves first, or the old listener would stay registered with no handle left to remove
        // it.
        leave();
        lists_ = std::move(other.lists_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

RunOutcome::Subscription::~Subscription() { leave(); }

void RunOutcome::Subscription::leave() {
    auto lists = lists_.lock();
    // The lock fails once the outcome is gone, and its lists with it.
    if (!lists || id_ == 0) return;
    // Both lists draw ids from one counter, so an id matches in one list at most.
    std::erase_if(lists->lost, [this](const auto& l) { return l.first == id_; });
    std::erase_if(lists->continued, [this](const auto& l) { return l.first == id_; });
    id_ = 0;
}

RunOutcome::Subscription RunOutcome::onLost(LostListener listener) {
    uint64_t id = lists_->next++;
    lists_->lost.emplace_back(id, std::move(listener));
    return {lists_, id};
}

RunOutcome::Subscription RunOutcome::onContinued(ContinuedListener listener) {
    uint64_t id = lists_->next++;
    lists_->continued.emplace_back(id, std::move(listener));
    return {lists_, id};
}

void RunOutcome::lost(std::optional<LoseReason> reason) {
    auto listeners = lists_->lost;  // one that subscribes or leaves meanwhile changes the next telling
    for (auto& [id, listener] : listeners) listener(reason);
}

void RunOutcome::continued() {
    // Copied as in lost, since a listener that changes the list would invalidate the loop's
    // iterators.
    auto listeners = lists_->continued;
    for (auto& [id, listener] : listeners) listener();
}

RunOutcome* runOutcome(Engine& engine) { return engine.findModule<RunOutcome>(); }

}  // namespace vs
