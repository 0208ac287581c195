#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldIO.h"

namespace vs {

class Engine;

// A PATH names a value of the running game, for the command line and the input file:
//   OBJECT.Component.field      (OBJECT: an object's name or, failing that, a tag)
//   ...field.field              (on through a reference field into what it names)
//   OBJECT.position | OBJECT.velocity | OBJECT.active
//   count:TAG | objects | time.scale
// Faults throw LoadError("unknown PATH '...': ...").
json readPath(Engine& engine, std::string_view path);
void writePath(Engine& engine, std::string_view path, const json& value);
// OBJECT.Component.Operation with its arguments.
void callOperation(Engine& engine, std::string_view target, const std::vector<json>& args);

// A value as typed on a command line: 3, -0.5, true, "text", 0,120 (a vector), or bare text.
json parseValue(std::string_view text);

}  // namespace vs
