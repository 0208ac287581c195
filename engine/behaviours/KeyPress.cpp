/*
 * Sets a named key down or up in the Input module when called.
 */
#include "engine/behaviours/KeyPress.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace vs {

void KeyPress::Hold(std::string key) { engine().module<Input>().setKey(key, true); }

void KeyPress::Release(std::string key) { engine().module<Input>().setKey(key, false); }

}  // namespace vs
