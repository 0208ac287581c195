#include "engine/data/Assets.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/data/Loader.h"

namespace vs {

namespace {
// Deeper files are no scene anyone wrote, and reading them would cost the loader its stack.
constexpr int kMaxJsonDepth = 128;
// The largest scene is about 130 KB: sixteen mebibytes is no file anyone wrote by hand or tool.
constexpr size_t kMaxJsonBytes = size_t{16} << 20;

// The library's message without its "[json.exception...]" prefix.
std::string plainMessage(const std::string& what) {
    // "[json.exception.out_of_range.406] number overflow" becomes "number overflow"; text without
    // the mark is returned whole.
    size_t p = what.find("] ");
    return p == std::string::npos ? what : what.substr(p + 2);
}
}  // namespace

bool plainAssetName(std::string_view name) {
    constexpr size_t kMaxNameBytes = 128;
    return !name.empty() && name.size() <= kMaxNameBytes && name.front() != '/' && name.find("..") == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name.find(':') == std::string_view::npos;
}

json readJsonFile(const std::filesystem::path& file) {
    // A folder or a pipe is no data file, and would block or fail mid-read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw LoadError(file.string() + ": cannot be read (not a file)");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": cannot be read");
    // Read at most one byte past the cap, so that even a file that grows while read is bounded;
    // in pieces, so that a small file costs its own size and not the cap's.
    std::string text;
    char piece[64 * 1024];
    while (text.size() <= kMaxJsonBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxJsonBytes)
        throw LoadError(file.string() + ": larger than " + std::to_string(kMaxJsonBytes >> 20) + " MiB");
    bool tooDeep = false;
    const json::parser_callback_t depthCheck = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxJsonDepth) tooDeep = true;
        // Discarding what lies too deep keeps the parse itself cheap; the file is refused below.
        return !tooDeep;
    };
    try {
        json parsed = json::parse(text, depthCheck);
        if (tooDeep)
            throw LoadError(file.string() + ": lists or objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return parsed;
    } catch (const json::parse_error& e) {
        // The parser's message carries the line and column.
        std::string what = e.what();
        size_t p = what.find("parse error");
        throw LoadError(file.string() + ": " + (p == std::string::npos ? what : what.substr(p)));
    } catch (const json::exception& e) {
        // A number beyond the range of a double, say.
        throw LoadError(file.string() + ": " + plainMessage(e.what()));
    }
}

// The cache is asked first, so the checks run only for names not yet read. A template is stored
// only after its file has parsed as an object; a failed one is read again at the next request.
const Template& Assets::templ(std::string_view name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return *it->second;
    if (!plainAssetName(name))
        throw LoadError("invalid template name " + excerpt(json(std::string(name))) +
                        " (a plain name under templates/, such as \"knight\")");
    auto file = dir_ / "templates" / (std::string(name) + ".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw LoadError("unknown template '" + std::string(name) + "' (no " + file.string() + ")");
    auto t = std::make_unique<Template>();
    t->name = std::string(name);
    t->file = file;
    t->root = readJsonFile(file);
    if (!t->root.is_object()) throw LoadError(file.string() + ": a template must be a JSON object");
    Template& ref = *t;
    // The map owns the template through a pointer, so the reference returned stays valid as more
    // templates are added.
    templates_.emplace(std::string(name), std::move(t));
    unvalidated_.push_back(&ref);
    return ref;
}

void Assets::checked(const Template& t) {
    auto it = templates_.find(t.name);
    if (it != templates_.end() && it->second.get() == &t) it->second->validated = true;
}

std::vector<Template*> Assets::takeUnvalidated() {
    std::vector<Template*> out;
    // The swap leaves an empty list behind, so each template is handed out once. Those read while
    // the caller works through the result wait for the next call.
    out.swap(unvalidated_);
    return out;
}

void FieldIO<TemplateRef>::read(const json& j, TemplateRef& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.templ = nullptr;
        return;
    }
    if (!j.is_string()) ctx.fail("expected a template name, got " + excerpt(j));
    try {
        // Reading the field loads the template's file if needed, so a bad file shows up here and
        // is reported through the field's own context.
        out.templ = &ctx.engine.module<Assets>().templ(j.get<std::string>());
    } catch (const LoadError& e) {
        ctx.fail(e.what());
    }
}

std::string Assets::buildScene(Engine& engine, const std::string& path) { return loadSceneFile(engine, path); }

// The vs:: is needed: a plain instantiate would name this method and call itself without end.
Object* Assets::instantiate(Engine& engine, const Template& t) { return vs::instantiate(engine, t); }

}  // namespace vs
