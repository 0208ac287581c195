/*
 * Reads the best height stored before the run and shows it twice: as a line of menu text and as a
 * HeightMarker spawned in the tower. onStart does both once. When the marker's OnPassed fires,
 * Passed starts a countdown in flashFor_, and onFrame fades the flash panel by it until it runs
 * out.
 */
#include "game/scores/BestMarker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "game/daily/DailyBests.h"
#include "game/daily/TowerChoice.h"
#include "game/scores/HeightMarker.h"
#include "game/scores/Scoring.h"

namespace vs {

void BestMarker::describe(Schema<BestMarker>& s) {
    s.field("scoring", &BestMarker::scoring).field("marker", &BestMarker::marker).field("menuText", &BestMarker::menuText);
    s.field("flash", &BestMarker::flash).field("flashSeconds", &BestMarker::flashSeconds);
    s.field("flashAlpha", &BestMarker::flashAlpha).field("best", &BestMarker::best).field("placed", &BestMarker::placed);
    s.op("Passed", &BestMarker::Passed);
}

void BestMarker::onStart() {
    if (!scoring) scoring = object().get<Scoring>();
    const std::string key = scoring ? scoring->highscoreKey : std::string("meters");
    // What is stored now, before this run raises anything: the same reading Scoring makes.
    best = std::max(engine().settings().highestInt(key, 0), 0);
    // A daily climb's best is the day's.
    if (const TowerChoice* choice = engine().findModule<TowerChoice>(); choice && choice->day())
        best = DailyBests(engine().config().dataDir).best(scoring ? scoring->mode() : "tower", *choice->day());
    // Set before the early return below, so that with no best the line is emptied and does not
    // keep an older text.
    if (Text* t = menuText.get()) t->text = best > 0 ? bestText(best) : std::string();
    if (Object* f = flash.get()) f->setActive(false);
    if (best <= 0 || !marker.valid()) return;
    // Height is the knight's centre in whole metres: he beats `best` once his centre reaches best + 1.
    Object* m = engine().spawn(*marker.templ, {0, static_cast<float>(best + 1), 0});
    placed = m;
    if (HeightMarker* h = m ? m->get<HeightMarker>() : nullptr) {
        h->place(static_cast<float>(best + 1), bestText(best));
        h->OnPassed.add([this] { Passed(); });
    }
}

void BestMarker::Passed() {
    flashFor_ = flashSeconds;
    // With flashSeconds at 0 the panel stays hidden: onFrame would return at once and never hide
    // it again.
    if (Object* f = flash.get()) f->setActive(flashSeconds > 0);
}

void BestMarker::onFrame() {
    if (flashFor_ <= 0) return;
    flashFor_ = std::max(flashFor_ - engine().time().frameDelta(), 0.0f);
    Object* f = flash.get();
    if (!f) return;
    const float dim = engine().settings().getInt("reducedFlashes") == 1 ? 0.35f : 1.0f;
    // The alpha falls in step with the time left: half of 0.35 s left gives 0.45 * 0.5 = 0.225, or
    // about 0.079 with reducedFlashes at 1.
    if (Panel* p = f->get<Panel>()) p->color.a = flashSeconds > 0 ? dim * flashAlpha * flashFor_ / flashSeconds : 0;
    if (flashFor_ <= 0) f->setActive(false);
}

}  // namespace vs
