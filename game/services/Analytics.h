#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Starts the analytics service when it is created; Scoring sends it the lost-run event.
class Analytics : public Component {
public:
    static void describe(Schema<Analytics>&) {}
    void onCreate() override;
};

}  // namespace vs
