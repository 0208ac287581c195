#include "game/run/LinkFallback.h"

#include "engine/core/Engine.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/Text.h"
#include "game/run/Ui.h"

namespace vs {

namespace {

// A long address (a share page's, with its text) in lines of a readable size: its head, and
// its end after an ellipsis when it is longer than three lines hold. The clipboard gets it whole.
std::string shownLink(const std::string& url) {
    constexpr size_t kLine = 32;
    std::string shown = url;
    if (shown.size() > 3 * kLine) shown = url.substr(0, 2 * kLine) + "\xE2\x80\xA6" + url.substr(url.size() - (kLine - 1));
    std::string lines;
    for (size_t at = 0, bytes = 0; at < shown.size(); ++at) {
        if (bytes == kLine) {
            lines += '\n';
            bytes = 0;
        }
        lines += shown[at];
        // An ellipsis is three bytes and one letter wide.
        if ((static_cast<unsigned char>(shown[at]) & 0xC0) != 0x80) ++bytes;
    }
    return lines;
}

void setText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get()) t->text = value;
}

}  // namespace

void LinkFallback::describe(Schema<LinkFallback>& s) {
    s.field("panel", &LinkFallback::panel).field("linkText", &LinkFallback::linkText);
    s.field("statusText", &LinkFallback::statusText);
    s.op("CopyLink", &LinkFallback::CopyLink).op("Close", &LinkFallback::Close);
}

void LinkFallback::open(Engine& engine, const std::string& url) {
    Engine* game = &engine;
    openUrl(engine, url, [game, url] {
        // Heard a moment later: the scene may have been loaded again since; its dialog answers.
        if (LinkFallback* fallback = game->findComponent<LinkFallback>()) fallback->Offer(url);
    });
}

void LinkFallback::Offer(const std::string& url) {
    url_ = url;
    setText(linkText, shownLink(url));
    setText(statusText, "");
    setShown(panel, true);
}

void LinkFallback::CopyLink() {
    if (url_.empty()) return;
    copyToClipboard(engine(), url_);
    setText(statusText, "Copied: paste it into a browser");
}

void LinkFallback::Close() { setShown(panel, false); }

}  // namespace vs
