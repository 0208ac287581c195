#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "game/combat/RunOutcome.h"

namespace vs {

// Starts the analytics service when it is created, and sends it one progression event for every
// lost run (RunOutcome): the height at the loss, from the Scoring beside it.
class Analytics : public Component {
public:
    static void describe(Schema<Analytics>&) {}
    void onCreate() override;

private:
    RunOutcome::Subscription lost_;
};

}  // namespace vs
