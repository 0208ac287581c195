#include "game/RegisterGame.h"

#include "engine/data/Schema.h"
#include "game/camera/CameraControl.h"
#include "game/camera/CameraResolution.h"
#include "game/camera/SmoothFollow2D.h"
#include "game/combat/Bullet.h"
#include "game/combat/Hearts.h"
#include "game/player/CharacterController2D.h"
#include "game/run/Music.h"
#include "game/run/PlayerInfo.h"
#include "game/run/Ui.h"
#include "game/run/World.h"
#include "game/scores/Scoring.h"
#include "game/services/Ads.h"

namespace vs {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    r.add<World>("World");
    r.add<Ui>("Ui");
    r.add<Music>("Music");
    r.add<CharacterController2D>("CharacterController2D");
    r.add<Bullet>("Bullet");
    r.add<Hearts>("Hearts");
    r.add<CameraControl>("CameraControl");
    r.add<SmoothFollow2D>("SmoothFollow2D");
    r.add<CameraResolution>("CameraResolution");
    r.add<Scoring>("Scoring");
    r.add<Ads>("Ads");
    r.add<PlayerInfo>("PlayerInfo");
}

}  // namespace vs
