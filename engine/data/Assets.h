#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Module.h"
#include "engine/data/FieldIO.h"

namespace vs {

// A prepared object tree read from assets/templates/NAME.json, copied by Engine::spawn.
class Template {
public:
    std::string name;
    std::filesystem::path file;
    json root;
    bool validated = false;
};

// A field holding a template, written by file name: "projectile".
struct TemplateRef {
    const Template* templ = nullptr;
    bool valid() const { return templ != nullptr; }
};

template <>
struct FieldIO<TemplateRef> {
    static void read(const json& j, TemplateRef& out, LoadContext& ctx);
    static json write(const TemplateRef& t) { return t.templ ? json(t.templ->name) : json(nullptr); }
};

// Finds the game's data files under one assets directory and keeps the templates read. As an
// engine module it builds scenes and template copies for the engine.
class Assets : public Module, public SceneBuilder {
public:
    explicit Assets(std::filesystem::path dir) : dir_(std::move(dir)) {}
    const std::filesystem::path& dir() const { return dir_; }
    // Reads (once) assets/templates/NAME.json; throws LoadError naming the file.
    const Template& templ(std::string_view name) override;

    void start(Engine& engine) override { engine.setSceneBuilder(this); }
    std::string buildScene(Engine& engine, const std::string& path) override;
    Object* instantiate(Engine& engine, const Template& t) override;
    // Templates read but not yet checked by a trial copy.
    std::vector<Template*> takeUnvalidated();
    // A copy of it was built and resolved where a file placed it.
    void checked(const Template& t);

private:
    std::filesystem::path dir_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::vector<Template*> unvalidated_;
};

// Names of templates, sprites and images are plain relative names under assets/: not empty, no
// absolute path, no "..", no backslash or NUL, and short enough for any file system.
bool plainAssetName(std::string_view name);

// Reads a JSON file; throws LoadError with the file and the parser's position.
json readJsonFile(const std::filesystem::path& file);

}  // namespace vs
