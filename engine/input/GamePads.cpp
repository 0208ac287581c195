/*
 * Turns SDL controller events into the game's actions. handle() takes one event, updates the
 * record kept for that controller under its joystick instance id, and returns what changed, often
 * nothing. D-pad and stick are recorded apart, then update() merges them into four directions and
 * reports only those that differ from what was last told. Confirm, Back and Pause are single
 * actions on the press, with no release.
 */
#include "engine/input/GamePads.h"

#include "engine/core/Log.h"

namespace vs {

GamePads::~GamePads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

namespace {
// The threshold itself counts as pushed: 12000 gives 1, 11999 gives 0, -12000 gives -1. SDL's Y
// axis grows downward, so -1 on it means up.
int direction(Sint16 value) { return value <= -GamePads::kDeadZone ? -1 : (value >= GamePads::kDeadZone ? 1 : 0); }

// Stick motion brings a stream of events; comparing with what was told keeps a held direction to
// one Hold and one Release.
void change(bool& told, bool now, const char* key, std::vector<PadAction>& out) {
    if (told == now) return;
    told = now;
    out.push_back({now ? PadAction::Kind::Hold : PadAction::Kind::Release, key});
}
}  // namespace

// A direction is on while either source holds it: with d-pad left down, a stick returning to the
// centre releases nothing. Opposite directions can both be on, one from each source.
void GamePads::update(Pad& p, std::vector<PadAction>& out) {
    change(p.left, p.padLeft || p.stickX < 0, "left", out);
    change(p.right, p.padRight || p.stickX > 0, "right", out);
    change(p.up, p.padUp || p.stickY < 0, "up", out);
    change(p.down, p.padDown || p.stickY > 0, "down", out);
}

std::vector<PadAction> GamePads::handle(const SDL_Event& e) {
    std::vector<PadAction> out;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                log::warn(std::string("controller: cannot open it (") + SDL_GetError() + ")");
                break;
            }
            // The added event carries a device index, while later events carry the instance id, so
            // the id is looked up here to serve as the map's key.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (pads_.count(id)) {
                SDL_GameControllerClose(c);  // already open: SDL reports the ones present at start twice
                break;
            }
            pads_[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            log::line(std::string("controller connected: ") + (name ? name : "unnamed"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            Pad& p = it->second;
            p.padLeft = p.padRight = p.padUp = p.padDown = false;
            p.stickX = p.stickY = 0;
            // Must come before the erase, since p lives in the map; it also puts the releases
            // ahead of Lost in the result.
            update(p, out);  // nothing it held stays held
            SDL_GameControllerClose(p.controller);
            pads_.erase(it);
            log::line("controller disconnected");
            out.push_back({PadAction::Kind::Lost, ""});
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            if (it == pads_.end()) break;
            Pad& p = it->second;
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: p.padLeft = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: p.padRight = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: p.padUp = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: p.padDown = down; break;
                case SDL_CONTROLLER_BUTTON_A:
                    if (down) out.push_back({PadAction::Kind::Confirm, ""});
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    if (down) out.push_back({PadAction::Kind::Back, ""});
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    if (down) out.push_back({PadAction::Kind::Pause, ""});
                    break;
                default: break;
            }
            update(p, out);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) break;
            Pad& p = it->second;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p.stickX = direction(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) p.stickY = direction(e.caxis.value);
            update(p, out);
            break;
        }
        default: break;
    }
    return out;
}

}  // namespace vs
