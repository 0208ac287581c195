#pragma once
#include <climits>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "engine/ui/OnScreenControl.h"

namespace vs {

class Text;

// The player's settings screen: music and effects volume, screen shake, reduced flashes,
// fullscreen, pixel-perfect scaling, and the size and opacity of the on-screen controls. Each
// option is a whole number in stored settings under its key; a missing, damaged or out-of-range
// value reads as the option's default, with one warning. Sits beside World; the window applies "fullscreen".
class SettingsScreen : public Component {
public:
    struct Option {
        std::string key;
        int min = 0;
        int max = 1;
        int defaultValue = 0;
        // Phones play the browser build: where it differs (a picture filling the screen rather
        // than whole-scale pixels with bands), the option names its own default there.
        static constexpr int kSameInBrowser = INT_MIN;
        int browserDefault = kSameInBrowser;
        int step = 1;
        Ref<Text> text;  // shows the value: "On"/"Off" for 0..1 options, else "N%"
        static void describe(Schema<Option>& s);
        int startingValue() const;  // the default on this build
    };

    static void describe(Schema<SettingsScreen>& s);

    ObjectRef panel;
    std::vector<Option> options;

    // The value in use for this key: the stored one when it is valid, else the default.
    int value(const std::string& key);

    void Open();
    void Close();
    // Moves a number option by `direction` steps, kept within its range.
    void Step(std::string key, int direction);
    // Turns an on/off option over.
    void Toggle(std::string key);

    void onStart() override;
    void onFrame() override;

private:
    const Option* find(const std::string& key) const;
    void set(const Option& option, int v);
    void apply();
    void showValues();

    struct Control {
        Ref<OnScreenControl> control;
        Vec2 size;
        float alpha;
    };
    std::vector<Control> controls_;  // as the layout made them, for size and opacity to scale
};

}  // namespace vs
