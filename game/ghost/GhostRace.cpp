#include "game/ghost/GhostRace.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/ghost/Ghost.h"
#include "game/ghost/GhostTrack.h"
#include "game/ghost/GhostTrackRecorder.h"

namespace vs {

void GhostRace::race(std::shared_ptr<const GhostTrack> track) {
    if (!track || track->samples.empty()) return;
    if (tracks_.size() >= kMaxGhosts) tracks_.erase(tracks_.begin());
    tracks_.push_back(std::move(track));
    // A climb not begun yet takes the new ghost at once.
    const GhostTrackRecorder* live = engine_ ? engine_->findModule<GhostTrackRecorder>() : nullptr;
    if (!live || !live->started()) spawned_ = false;
}

void GhostRace::clear() { tracks_.clear(); }

bool GhostRace::shown() const { return !engine_ || engine_->settings().getInt(kSettingKey, 1) != 0; }

void GhostRace::frame() {
    if (!engine_) return;
    bool show = shown();
    if (!spawned_ && engine_->findWithTag("Player")) {
        spawned_ = true;
        for (Object* old : engine_->findAllWithTag("Ghost")) engine_->destroy(old);
        for (const auto& track : tracks_) {
            try {
                Object* o = engine_->spawn("ghost", {track->at(0).x, track->at(0).y, 0});
                if (Ghost* ghost = o ? o->get<Ghost>() : nullptr) ghost->track = track;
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
