/*
 * Keeps a short list of named tracks and turns them into ghost figures and height markers once a
 * scene has a player. race() edits the list, and frame() does the spawning, guarded by spawned_,
 * which a scene load or a change before the run's start resets. frame() also reads the setting
 * each time and passes a change on to the ghosts already standing.
 */
#include "game/ghost/GhostRace.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/ghost/Ghost.h"
#include "game/ghost/GhostTrack.h"
#include "game/ghost/GhostTrackRecorder.h"
#include "game/scores/HeightMarker.h"

namespace vs {

void GhostRace::race(const std::string& slot, std::shared_ptr<const GhostTrack> track) {
    // A track with no samples counts as no track and so empties the slot, which leaves frame() a
    // first pose to read from each stored one.
    if (track && track->samples.empty()) track = nullptr;
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s.first == slot; });
    if (it == slots_.end()) {
        if (!track) return;
        // A full list drops the slot filled longest ago: with a, b and c held, adding d leaves b,
        // c and d. Replacing a track keeps its slot's place in that order.
        if (slots_.size() >= kMaxGhosts) slots_.erase(slots_.begin());
        slots_.emplace_back(slot, std::move(track));
    } else if (track) {
        it->second = std::move(track);
    } else {
        slots_.erase(it);
    }
    // A climb not begun yet takes the change at once.
    const GhostTrackRecorder* live = engine_ ? engine_->findModule<GhostTrackRecorder>() : nullptr;
    // Makes frame() clear the scene's ghosts and spawn them again from the new list. Once the run
    // has started, the change waits for the next scene load.
    if (!live || !live->started()) spawned_ = false;
}

void GhostRace::clearSlots(const std::string& prefix, const std::string& keep) {
    // Names are copied out first because clear() erases from slots_, which would invalidate the
    // loop walking it.
    std::vector<std::string> gone;
    for (const auto& s : slots_)
        if (s.first.starts_with(prefix) && s.first != keep) gone.push_back(s.first);
    for (const std::string& slot : gone) clear(slot);
}

bool GhostRace::holds(const std::string& slot) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const auto& s) { return s.first == slot; });
}

std::vector<std::shared_ptr<const GhostTrack>> GhostRace::tracks() const {
    std::vector<std::shared_ptr<const GhostTrack>> out;
    for (const auto& s : slots_) out.push_back(s.second);
    return out;
}

bool GhostRace::shown() const { return !engine_ || engine_->settings().getInt(kSettingKey, 1) != 0; }

// Where the ghost's run ended, across the tower: climbing past it beats the ghost.
void GhostRace::placeMarker(const GhostTrack& track) {
    if (track.height <= 0) return;
    Object* o = engine_->spawn("ghost_marker", {0, 0, 0});
    HeightMarker* marker = o ? o->get<HeightMarker>() : nullptr;
    if (!marker) return;
    const std::string who = track.name.empty() ? std::string("Ghost") : track.name;
    // The line stands one metre above the height it names: a run of 120 m gets its marker at 121.
    marker->place(static_cast<float>(track.height + 1), who + " " + std::to_string(track.height) + " m");
    marker->passedText = "You beat " + who + "!";
}

void GhostRace::frame() {
    if (!engine_) return;
    bool show = shown();
    if (!spawned_ && engine_->findWithTag("Player")) {
        // Set before spawning, so a ghost that throws is logged once and not tried again on every
        // frame.
        spawned_ = true;
        for (const char* tag : {"Ghost", "GhostMarker"})
            for (Object* old : engine_->findAllWithTag(tag)) engine_->destroy(old);
        for (const auto& [slot, track] : slots_) {
            try {
                Object* o = engine_->spawn("ghost", {track->at(0).x, track->at(0).y, 0});
                // Ghost::onStart switches off a figure that has no track, so it must be handed
                // over here.
                if (Ghost* ghost = o ? o->get<Ghost>() : nullptr) ghost->track = track;
                // The player's own best of the day ends at the best marker already.
                if (!slot.starts_with("daily:best:")) placeMarker(*track);
            } catch (const std::exception& e) {
                log::warn(std::string("ghost: not drawn (") + e.what() + ")");
            }
        }
        lastShown_ = !show;  // the new ghosts take the setting below
    }
    if (show != lastShown_) {
        lastShown_ = show;
        for (Object* o : engine_->findAllWithTag("Ghost"))
            if (Ghost* ghost = o->get<Ghost>()) ghost->setShown(show);
    }
}

}  // namespace vs
