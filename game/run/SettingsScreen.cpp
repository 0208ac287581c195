/*
 * Turns stored whole numbers into the state of the audio groups, the cameras and the on-screen
 * controls. Reads go through value, which falls back to a default, and changes go through set,
 * which clamps, stores and then calls apply to push the options out again and refresh the texts.
 * onStart has to record the controls' original size and alpha before the first apply, because
 * apply scales from those.
 */
#include "game/run/SettingsScreen.h"

#include <algorithm>
#include <set>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/camera/CameraControl.h"

namespace vs {

void SettingsScreen::Option::describe(Schema<Option>& s) {
    s.field("key", &Option::key).field("min", &Option::min).field("max", &Option::max);
    s.field("default", &Option::defaultValue).field("browserDefault", &Option::browserDefault);
    s.field("step", &Option::step).field("text", &Option::text);
}

int SettingsScreen::Option::startingValue() const {
#ifdef __EMSCRIPTEN__
    // An option left at the marker value falls through to the ordinary default.
    if (browserDefault != kSameInBrowser) return browserDefault;
#endif
    return defaultValue;
}

void SettingsScreen::describe(Schema<SettingsScreen>& s) {
    s.field("panel", &SettingsScreen::panel).field("options", &SettingsScreen::options);
    s.op("Open", &SettingsScreen::Open).op("Close", &SettingsScreen::Close);
    s.op("Step", &SettingsScreen::Step).op("Toggle", &SettingsScreen::Toggle);
}

const SettingsScreen::Option* SettingsScreen::find(const std::string& key) const {
    for (const Option& o : options)
        if (o.key == key) return &o;
    return nullptr;
}

int SettingsScreen::value(const std::string& key) {
    const Option* o = find(key);
    if (!o) return 0;
    Settings& settings = engine().settings();
    if (!settings.has(key)) return o->startingValue();
    std::optional<int> stored = settings.tryInt(key);
    // The limits themselves are valid. A bad value stays in the settings as it is; only the
    // reading falls back.
    if (stored && *stored >= o->min && *stored <= o->max) return *stored;
    // One warning for each bad value, not one per scene load or per read.
    static std::set<std::string> warned;
    // The key and the bad value together identify a warning, so a different bad value under the
    // same key is reported too.
    std::string what = key + "=" + (stored ? std::to_string(*stored) : std::string("(not a number)"));
    if (warned.insert(what).second)
        log::warn("settings: \"" + key + "\" " +
                  (stored
                       ? "is " + std::to_string(*stored) + ", outside " + std::to_string(o->min) + ".." + std::to_string(o->max)
                       : std::string("is not a whole number")) +
                  "; using " + std::to_string(o->startingValue()));
    return o->startingValue();
}

void SettingsScreen::set(const Option& option, int v) {
    // With a range of 0 to 100, a value of 95 stepped up by 10 asks for 105 and stores 100.
    engine().settings().setInt(option.key, std::clamp(v, option.min, option.max));
    apply();
}

void SettingsScreen::Step(std::string key, int direction) {
    if (const Option* o = find(key)) set(*o, value(key) + direction * o->step);
}

void SettingsScreen::Toggle(std::string key) {
    // Whatever is not at the maximum goes to the maximum first, so a wider range would jump
    // between its two ends.
    if (const Option* o = find(key)) set(*o, value(key) == o->max ? o->min : o->max);
}

void SettingsScreen::Open() {
    if (Object* p = panel.get()) p->setActive(true);
    showValues();
}

void SettingsScreen::Close() {
    if (Object* p = panel.get()) p->setActive(false);
}

void SettingsScreen::onStart() {
    // Hidden ones too: the HUD shows only once a run starts.
    for (Object* o : engine().objects())
        for (OnScreenControl* c : o->getAll<OnScreenControl>()) controls_.push_back({c, c->size, c->color.a});
    apply();
}

void SettingsScreen::onFrame() {
    // F11 or Alt+Enter may have turned fullscreen over behind the open screen.
    if (Object* p = panel.get(); p && p->active()) showValues();
}

void SettingsScreen::apply() {
    Audio& audio = engine().module<Audio>();
    // The find guards matter: value gives 0 for a key the layout does not list, which would
    // silence the group. An unlisted option leaves its target untouched.
    if (find("musicVolume")) audio.setGroupVolume(Audio::Group::Music, static_cast<float>(value("musicVolume")) / 100.0f);
    if (find("effectsVolume")) audio.setGroupVolume(Audio::Group::Effects, static_cast<float>(value("effectsVolume")) / 100.0f);
    if (find("shake"))
        for (CameraControl* cam : engine().findComponents<CameraControl>()) cam->shakeMoves = value("shake") == 1;
    if (find("pixelPerfect"))
        for (Camera* camera : engine().findComponents<Camera>()) camera->pixelPerfect = value("pixelPerfect") == 1;
    float size = find("controlSize") ? static_cast<float>(value("controlSize")) / 100.0f : 1.0f;
    float opacity = find("controlOpacity") ? static_cast<float>(value("controlOpacity")) / 100.0f : 1.0f;
    for (Control& c : controls_)
        if (OnScreenControl* control = c.control.get()) {
            // Scaled from the recorded size, not the current one, so repeated calls do not
            // compound: a width of 200 is 100 at 50%, and then 300 at 150%, not 150.
            control->size = c.size * size;
            control->color.a = c.alpha * opacity;
        }
    showValues();
}

void SettingsScreen::showValues() {
    for (const Option& o : options)
        if (Text* t = o.text.get()) {
            int v = value(o.key);
            t->text = o.min == 0 && o.max == 1 ? (v == 1 ? "On" : "Off") : std::to_string(v) + "%";
        }
}

}  // namespace vs
