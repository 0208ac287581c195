#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

// Removes its own object `after` seconds once a trigger contact begins with an object of `tag`.
// The removal stands even if the contact ends first; later contacts change nothing.
class DestroyWithTag : public Component {
public:
    static void describe(Schema<DestroyWithTag>& s);

    std::string tag;
    float after = 0;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace vs
