#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class WorldLabel;

// A lesson written into the tower where it applies ("Shoot it from above" over the first slime):
// the WorldLabel beside it shows until the hint has been read once on this install, which is
// kept in the stored setting "hint.KEY". The game never stops for it.
class Hint : public Component {
public:
    static void describe(Schema<Hint>& s);

    std::string key;           // "hop", "shoot", ...: the setting is "hint." + key
    float readSeconds = 2.5f;  // in the open picture this long, it counts as read
    float seenFor = 0;

    std::string settingKey() const { return "hint." + key; }

    void onStart() override;
    void onFrame() override;

private:
    bool read_ = false;
};

}  // namespace vs
