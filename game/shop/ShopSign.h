#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class PortalEntrance;

// A store's sign: its effects (lights, sparkles) go out once the nearest entrance has been used.
// Final, so that the HUD's shop arrow finds the signs in their own list each frame, not by a
// scan of every component.
class ShopSign final : public Component {
public:
    static void describe(Schema<ShopSign>& s);

    std::vector<ObjectRef> Effects;

    // The nearest object tagged "PortalEntrance"; the first found wins a tie. None without one.
    Object* FindClosestEntrance() const;

    void onPhysicsStep() override;

private:
    Ref<vs::PortalEntrance> PortalEntrance;  // the cached nearest entrance
};

}  // namespace vs
