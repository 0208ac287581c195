#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/render/SpriteRenderer.h"

namespace vs {

namespace {
bool before(const SpriteRenderer* a, const SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // std::sort is not stable, so creation order settles ties and keeps equal sorting orders from
    // swapping.
    return a->creationOrder() < b->creationOrder();
}
}  // namespace

void DrawList::add(SpriteRenderer& r) {
    if (r.listed_) return;
    // Without drawing (a headless run, a replay checked) nothing calls sorted(): the holes that
    // removed renderers leave are dropped here once they are half the list, or it would grow
    // with every scene load and every tile built.
    if (holes_ && list_.size() >= 64 && live_ < list_.size() / 2) dropHoles();
    r.listed_ = true;
    r.slot_ = list_.size();
    list_.push_back(&r);
    ++live_;
}

void DrawList::remove(SpriteRenderer& r) {
    if (!r.listed_) return;
    r.listed_ = false;
    if (r.slot_ < list_.size() && list_[r.slot_] == &r) list_[r.slot_] = nullptr;
    holes_ = true;
    --live_;
}

void DrawList::dropHoles() {
    std::erase(list_, nullptr);
    for (size_t i = 0; i < list_.size(); ++i) list_[i]->slot_ = i;
    // The order is unchanged: sorted() still finds the list as sorted as it was.
    holes_ = false;
}

const std::vector<SpriteRenderer*>& DrawList::sorted() {
    if (holes_) std::erase(list_, nullptr);
    // A sorting order changed by code, or a renderer added, breaks the order: sort again then.
    bool moved = holes_;
    if (!std::is_sorted(list_.begin(), list_.end(), before)) {
        std::sort(list_.begin(), list_.end(), before);
        moved = true;
    }
    if (moved)
        for (size_t i = 0; i < list_.size(); ++i) list_[i]->slot_ = i;
    holes_ = false;
    return list_;
}

}  // namespace vs
