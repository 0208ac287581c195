/*
 * Fills the global registry with the game's component types, pairing each C++ class with the text
 * name that scenes use for it. It runs its list once in a process, and later calls return at once.
 * A new component type needs its header included above and a line in the list.
 */
#include "game/RegisterGame.h"

#include "engine/data/Schema.h"
#include "game/camera/CameraControl.h"
#include "game/camera/CameraResolution.h"
#include "game/camera/SmoothFollow2D.h"
#include "game/combat/Bullet.h"
#include "game/combat/Combo.h"
#include "game/combat/DestroyWithTag.h"
#include "game/combat/Destructor.h"
#include "game/combat/Enemy.h"
#include "game/combat/FireThrower.h"
#include "game/combat/FlashDimmer.h"
#include "game/combat/Hearts.h"
#include "game/combat/Patrol.h"
#include "game/combat/PlayerActivePowerUps.h"
#include "game/daily/DailyBoard.h"
#include "game/daily/DailyClimb.h"
#include "game/ghost/Ghost.h"
#include "game/level/Generator.h"
#include "game/level/PatternGenerator.h"
#include "game/level/Sky.h"
#include "game/level/SkyMaker.h"
#include "game/level/StageGenerator.h"
#include "game/level/Tile.h"
#include "game/player/CharacterController2D.h"
#include "game/player/Emotes.h"
#include "game/player/FacingChange.h"
#include "game/player/PlayerJetpack.h"
#include "game/player/TriggerFeedback.h"
#include "game/run/AppLifecycle.h"
#include "game/run/Hint.h"
#include "game/run/KeyBindings.h"
#include "game/run/LinkFallback.h"
#include "game/run/Music.h"
#include "game/run/PlayerInfo.h"
#include "game/run/SettingsScreen.h"
#include "game/run/Ui.h"
#include "game/run/WidgetMotion.h"
#include "game/run/World.h"
#include "game/run/WorldLabel.h"
#include "game/scores/Backend.h"
#include "game/scores/BestMarker.h"
#include "game/scores/GameCenter.h"
#include "game/scores/HeightMarker.h"
#include "game/scores/Leaderboard.h"
#include "game/scores/PlayCenter.h"
#include "game/scores/RunCheckNote.h"
#include "game/scores/Scoring.h"
#include "game/services/Ads.h"
#include "game/services/Analytics.h"
#include "game/services/ShareReferralHandler.h"
#include "game/shop/PlayerStore.h"
#include "game/shop/PortalEntrance.h"
#include "game/shop/PowerUpButton.h"
#include "game/shop/PowerUpHandler.h"
#include "game/shop/ShopArrow.h"
#include "game/shop/ShopSign.h"
#include "game/shop/StoreLanding.h"
#include "game/shop/SubItem.h"
#include "game/shop/TowardShaft.h"

namespace vs {

void registerGameTypes() {
    // The flag outlives the call and belongs to the process, not to an engine, just as the
    // registry below is global. Building a second engine therefore registers nothing again.
    static bool done = false;
    if (done) return;
    // Set before the list runs, so a call that came in while it was running would also return at
    // once.
    done = true;
    Registry& r = Registry::global();
    // The template argument chooses the class and the string is its key in scenes. The compiler
    // does not compare the two, so a misspelt string still builds. When a class is renamed,
    // keeping the string keeps existing scenes valid.
    r.add<World>("World");
    r.add<Ghost>("Ghost");
    r.add<DailyClimb>("DailyClimb");
    r.add<DailyBoard>("DailyBoard");
    r.add<AppLifecycle>("AppLifecycle");
    r.add<SettingsScreen>("SettingsScreen");
    r.add<KeyBindings>("KeyBindings");
    r.add<Ui>("Ui");
    r.add<LinkFallback>("LinkFallback");
    // No header above bears this type's name: it is declared in one of the others.
    r.add<WorldAnchor>("WorldAnchor");
    r.add<WorldLabel>("WorldLabel");
    r.add<Hint>("Hint");
    r.add<HeightMarker>("HeightMarker");
    r.add<BestMarker>("BestMarker");
    r.add<Music>("Music");
    r.add<CharacterController2D>("CharacterController2D");
    r.add<TriggerFeedback>("TriggerFeedback");
    r.add<PlayerJetpack>("PlayerJetpack");
    r.add<FacingChange>("FacingChange");
    r.add<Emotes>("Emotes");
    r.add<Bullet>("Bullet");
    r.add<Hearts>("Hearts");
    r.add<Enemy>("Enemy");
    r.add<Combo>("Combo");
    r.add<FlashDimmer>("FlashDimmer");
    r.add<Patrol>("Patrol");
    r.add<FireThrower>("FireThrower");
    r.add<Destructor>("Destructor");
    r.add<DestroyWithTag>("DestroyWithTag");
    r.add<PlayerActivePowerUps>("PlayerActivePowerUps");
    // ShakeStrength, from the same header, has a describe() too but is not listed, because it is a
    // plain struct of settings and not a component.
    r.add<CameraControl>("CameraControl");
    r.add<SmoothFollow2D>("SmoothFollow2D");
    r.add<CameraResolution>("CameraResolution");
    r.add<Scoring>("Scoring");
    r.add<Backend>("Backend");
    r.add<PlayCenter>("PlayCenter");
    r.add<GameCenter>("GameCenter");
    r.add<Leaderboard>("Leaderboard");
    r.add<RunCheckNote>("RunCheckNote");
    // Ads and Analytics are registered here as types for scenes. AdService and AnalyticsService
    // are engine modules instead, which addGameModules creates, so they have no line in this list.
    r.add<Ads>("Ads");
    r.add<Analytics>("Analytics");
    r.add<ShareReferralHandler>("ShareReferralHandler");
    r.add<PlayerInfo>("PlayerInfo");
    r.add<WidgetMotion>("WidgetMotion");
    r.add<Generator>("Generator");
    r.add<PatternGenerator>("PatternGenerator");
    r.add<StageGenerator>("StageGenerator");
    r.add<Tile>("Tile");
    r.add<SkyMaker>("SkyMaker");
    r.add<Sky>("Sky");
    r.add<PowerUpHandler>("PowerUpHandler");
    r.add<PowerUpButton>("PowerUpButton");
    r.add<SubItem>("SubItem");
    r.add<PlayerStore>("PlayerStore");
    r.add<StoreLanding>("StoreLanding");
    r.add<PortalEntrance>("PortalEntrance");
    r.add<ShopSign>("ShopSign");
    r.add<ShopArrow>("ShopArrow");
    r.add<TowardShaft>("TowardShaft");
}

}  // namespace vs
