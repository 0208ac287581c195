// What the page's scripts can ask the running game, from the browser console or a test:
//   Module.ccall('vs_read', 'string', ['string'], ['Knight.position'])  -> JSON text
//   Module.ccall('vs_where', 'string', ['string'], ['StartButton'])     -> [x, y, w, h] or null
#include "web/PageHooks.h"

#include <string>

#include <emscripten.h>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/data/Path.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"

namespace vs {

namespace {
Engine* page = nullptr;
std::string answer;  // lives until the next call, as ccall's string return needs
}  // namespace

void setPageEngine(Engine* engine) { page = engine; }

}  // namespace vs

extern "C" {

// A value by PATH, as `vaultspire run --watch` names it; an error text starts with "error: ".
EMSCRIPTEN_KEEPALIVE const char* vs_read(const char* path) {
    try {
        vs::answer = vs::page ? vs::readPath(*vs::page, path).dump() : "null";
    } catch (const std::exception& e) {
        vs::answer = std::string("error: ") + e.what();
    }
    return vs::answer.c_str();
}

// Where an active object's widget is on the canvas, in canvas pixels from the top-left.
EMSCRIPTEN_KEEPALIVE const char* vs_where(const char* name) {
    vs::answer = "null";
    if (!vs::page) return vs::answer.c_str();
    if (vs::Object* object = vs::page->find(name))
        if (vs::Widget* widget = object->get<vs::Widget>()) {
            vs::Rect r = vs::Canvas::screenRect(*widget, vs::page->screenSize());
            vs::answer = vs::json::array({r.x, r.y, r.w, r.h}).dump();
        }
    return vs::answer.c_str();
}
}
