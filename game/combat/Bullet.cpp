/*
 * Keeps the ammunition count, mirrors it to the slider, the bar and the count text, and runs the
 * end and the resumption of a run. A defeat comes in through TryLose, which holds the body and
 * waits before it calls Lose, or through Lose directly. Both share losing_, defeatHandled_ and
 * reason_, so repeated calls tell RunOutcome once, until LoseAgain or ContinueGame opens the way
 * for another telling.
 */
#include "game/combat/Bullet.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/combat/AmmoDisplay.h"
#include "game/combat/Hearts.h"
#include "game/player/CharacterController2D.h"

namespace vs {

void Bullet::describe(Schema<Bullet>& s) {
    s.field("bullets", &Bullet::bullets, inRange<0, 1000>).field("maxBullets", &Bullet::maxBullets, inRange<0, 1000>);
    s.field("numberOfProjectiles", &Bullet::numberOfProjectiles, inRange<0, 100>).field("slider", &Bullet::slider);
    s.field("loseDelay", &Bullet::loseDelay).field("continueFallSpeed", &Bullet::continueFallSpeed);
    s.field("lost", &Bullet::lost).field("ui", &Bullet::ui).field("continueButton", &Bullet::continueButton);
    s.field("BulletAnimators", &Bullet::BulletAnimators).field("characterController2D", &Bullet::characterController2D);
    s.op("AddMaxBullets", &Bullet::AddMaxBullets).op("AddBullets", &Bullet::AddBullets);
    s.op("RemoveBullets", &Bullet::RemoveBullets).op("AddAdditionalProjectile", &Bullet::AddAdditionalProjectile);
    // Lose is overloaded, so the cast picks the version without arguments.
    s.op("Lose", static_cast<void (Bullet::*)()>(&Bullet::Lose)).op("ContinueGame", &Bullet::ContinueGame);
}

void Bullet::redraw() {
    if (AmmoDisplay* u = ui.get()) u->fixBulletsBar(bullets, maxBullets);
}

void Bullet::onStart() {
    hearts = object().get<Hearts>();
    if (AmmoDisplay* u = ui.get()) {
        u->GenerateBulletsUi(maxBullets);
        // The bar's icons exist only now: their animators are the ones that wobble.
        if (BulletAnimators.empty())
            for (const ObjectRef& icon : u->bulletIcons())
                if (Object* o = icon.get())
                    if (Animator* a = o->get<Animator>()) BulletAnimators.emplace_back(a);
    }
    // Adding zero leaves the maximum as it is, but sets the slider's range, fills the count and
    // draws the bar generated above.
    AddMaxBullets(0, true);
}

// With reload the count jumps to the new maximum, otherwise it stays: 6 of 10 plus 5 becomes 15 of
// 15, or 6 of 15.
void Bullet::AddMaxBullets(int plusBullets, bool reload) {
    log::line("plus " + std::to_string(plusBullets) + " bullets");
    maxBullets += plusBullets;
    if (Slider* s = slider.get()) s->maxValue = static_cast<float>(maxBullets);
    if (reload) bullets = maxBullets;
    redraw();
}

// What exceeds the maximum is dropped: 8 of 10 plus 5 gives 10.
void Bullet::AddBullets(int add) {
    bullets = std::min(bullets + add, maxBullets);
    redraw();
}

void Bullet::RemoveBullets(int remove) {
    bullets -= remove;
    redraw();
    if (bullets < 0) bullets = 0;
}

void Bullet::onFrame() {
    if (Slider* s = slider.get()) s->value = static_cast<float>(bullets);
    if (AmmoDisplay* u = ui.get())
        if (Text* t = u->bulletCount()) t->text = std::to_string(bullets);
}

// The wobble is on at 4 bullets and off again at 5.
void Bullet::onPhysicsStep() {
    for (const Ref<Animator>& a : BulletAnimators)
        if (Animator* animator = a.get()) animator->setBool("Wobble", bullets < 5);
}

Routine Bullet::TryLose(std::optional<LoseReason> reason) {
    // Stored before the early exit, so a later call can still supply the reason for a defeat that
    // was declared without one.
    if (!reason_) reason_ = reason;
    if (losing_ || defeatHandled_) co_return;
    losing_ = true;
    // The jetpack knight has no shot controller: his own body is held all the same.
    CharacterController2D* controller = characterController2D.get();
    if (controller) controller->inLosingScreen = true;
    if (RigidBody* rb = controller ? controller->m_Rigidbody2D.get() : object().get<RigidBody>())
        rb->setConstraints({true, true, false});
    co_await seconds(loseDelay);
    if (Object* c = continueButton.get()) c->setActive(false);
    // Passes no reason, so the one stored above is told. If Lose has already run during the wait,
    // defeatHandled_ turns this call into nothing.
    Lose();
}

void Bullet::Lose(std::optional<LoseReason> reason) {
    if (!reason_) reason_ = reason;
    // A lost run loses once: the score is saved and the advertising counter moved once per defeat.
    if (defeatHandled_) return;
    defeatHandled_ = true;
    losing_ = false;
    lost = true;
    if (RunOutcome* outcome = runOutcome(engine())) outcome->lost(reason_);
}

// Only the guard is lifted: reason_ stays, so the listeners hear the same reason again.
void Bullet::LoseAgain() {
    defeatHandled_ = false;
    Lose();
}

// reason_ is cleared along with the flags, because the first stored reason wins and the next
// defeat would otherwise be told with this one's.
void Bullet::ContinueGame() {
    lost = false;
    losing_ = false;
    defeatHandled_ = false;
    reason_.reset();
    if (Hearts* h = hearts.get()) h->addHearts(h->maxHearts);
    bullets = std::min(bullets + maxBullets, maxBullets);
    redraw();
    // As in TryLose: the jetpack knight's own body is the one set free.
    CharacterController2D* controller = characterController2D.get();
    if (controller) controller->inLosingScreen = false;
    if (RigidBody* rb = controller ? controller->m_Rigidbody2D.get() : object().get<RigidBody>()) {
        rb->setConstraints({false, false, true});
        rb->setVelocity({0, -continueFallSpeed * engine().time().frameDelta()});
    }
    // The lose screen goes, and the run waits paused for the player to resume.
    if (RunOutcome* outcome = runOutcome(engine())) outcome->continued();
}

}  // namespace vs
