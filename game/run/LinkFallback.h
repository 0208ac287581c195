#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Engine;
class Text;

// When no browser opens for a button's address (SHARE, POST, Privacy), a dialog says so and
// offers the address to copy: the player can still open it in a browser of their own.
class LinkFallback : public Component {
public:
    static void describe(Schema<LinkFallback>& s);

    ObjectRef panel;
    Ref<Text> linkText;    // the address, in a few readable lines
    Ref<Text> statusText;  // "Link copied..." once copied

    // Opens the address in the browser; the dialog comes up if none opens (a moment later).
    static void open(Engine& engine, const std::string& url);

    void Offer(const std::string& url);
    void CopyLink();
    void Close();

private:
    std::string url_;
};

}  // namespace vs
