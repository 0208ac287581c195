#pragma once
#include <filesystem>
#include <string>

namespace vs {

class Engine;
class Object;
class Template;

// Builds the objects of a scene file into the engine (after the caller has cleared it), runs
// every onCreate, and returns the scene's name. Throws LoadError naming file, object and key.
std::string loadSceneFile(Engine& engine, const std::filesystem::path& file);

// Makes the object tree of a template, fields and references set, no hook run yet.
// Throws LoadError; nothing is left behind when it does.
Object* instantiate(Engine& engine, const Template& t);

// Checks every template read so far by making a trial copy of each (no hooks run) and throwing
// it away. Throws LoadError for the first fault.
void validateTemplates(Engine& engine);

}  // namespace vs
