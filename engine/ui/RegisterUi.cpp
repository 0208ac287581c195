/*
 * Ties each UI component class to the name it is registered under in the global registry. A local
 * flag makes every call after the first return at once. A new UI component needs its own line
 * here.
 */
#include "engine/ui/RegisterUi.h"

#include "engine/data/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScreenAnchor.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

namespace vs {

void registerUiTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    r.add<Canvas>("Canvas");
    r.add<Panel>("Panel");
    r.add<ImageWidget>("Image");
    r.add<Text>("Text");
    r.add<Button>("Button");
    r.add<OnScreenControl>("OnScreenControl");
    r.add<Slider>("Slider");
    r.add<TextInput>("TextInput");
    r.add<ScreenAnchor>("ScreenAnchor");
}

}  // namespace vs
