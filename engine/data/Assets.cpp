#include "engine/data/Assets.h"

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/data/Loader.h"

namespace vs {

json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return json::parse(text.str());
    } catch (const json::parse_error& e) {
        // The parser's message carries the line and column.
        std::string what = e.what();
        size_t p = what.find("parse error");
        throw LoadError(file.string() + ": " + (p == std::string::npos ? what : what.substr(p)));
    }
}

const Template& Assets::templ(std::string_view name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return *it->second;
    auto file = dir_ / "templates" / (std::string(name) + ".json");
    if (name.empty() || name.find("..") != std::string_view::npos || !std::filesystem::exists(file))
        throw LoadError("unknown template '" + std::string(name) + "' (no " + file.string() + ")");
    auto t = std::make_unique<Template>();
    t->name = std::string(name);
    t->file = file;
    t->root = readJsonFile(file);
    if (!t->root.is_object()) throw LoadError(file.string() + ": a template must be a JSON object");
    Template& ref = *t;
    templates_.emplace(std::string(name), std::move(t));
    unvalidated_.push_back(&ref);
    return ref;
}

std::vector<Template*> Assets::takeUnvalidated() {
    std::vector<Template*> out;
    out.swap(unvalidated_);
    return out;
}

void FieldIO<TemplateRef>::read(const json& j, TemplateRef& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.templ = nullptr;
        return;
    }
    if (!j.is_string()) ctx.fail("expected a template name, got " + j.dump());
    try {
        out.templ = &ctx.engine.module<Assets>().templ(j.get<std::string>());
    } catch (const LoadError& e) {
        ctx.fail(e.what());
    }
}

std::string Assets::buildScene(Engine& engine, const std::string& path) { return loadSceneFile(engine, path); }

Object* Assets::instantiate(Engine& engine, const Template& t) { return vs::instantiate(engine, t); }

}  // namespace vs
