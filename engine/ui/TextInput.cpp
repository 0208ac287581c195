/*
 * Edits and draws a one-line text field. Typed bytes are sanitised and cut to the length limit
 * before they join the text, and onChanged runs only when the text really grew or shrank. A single
 * focus flag ties the rest together: taking focus ends the edit of other focused fields, and
 * losing it runs either onEndEdit or onCancel. Neither append nor backspace looks at that flag, so
 * the caller picks the field. Drawing lays the text out afresh and places the caret from the last
 * laid-out line.
 */
#include "engine/ui/TextInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Schema.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/Utf8.h"

namespace vs {

void TextInput::describe(Schema<TextInput>& s) {
    describeWidget(s);
    s.field("text", &TextInput::text).field("placeholder", &TextInput::placeholder);
    s.field("maxLength", &TextInput::maxLength, inRange<0, 1000>).field("onChanged", &TextInput::onChanged);
    s.field("onEndEdit", &TextInput::onEndEdit).field("fontSize", &TextInput::fontSize, inRange<0, 1000>);
    s.field("font", &TextInput::font).field("textColor", &TextInput::textColor);
    s.field("interactable", &TextInput::interactable);
    s.field("onSubmit", &TextInput::onSubmit).field("onCancel", &TextInput::onCancel);
    s.op("Focus", &TextInput::focus).op("EndEdit", &TextInput::endEdit);
    s.op("Submit", &TextInput::submit).op("Cancel", &TextInput::cancel);
}

void TextInput::focus() {
    if (focused_) return;
    // Gathered first and ended after the walk, because endEdit runs listeners and those should not
    // run inside forEachComponent.
    std::vector<TextInput*> others;
    engine().forEachComponent([&](Component& c) {
        if (auto* t = dynamic_cast<TextInput*>(&c); t && t != this && t->focused_) others.push_back(t);
    });
    for (TextInput* t : others) t->endEdit();
    focused_ = true;
}

void TextInput::endEdit() {
    if (!focused_) return;
    // Cleared before the event, so a listener that ends the edit again finds no focus and
    // onEndEdit does not run twice.
    focused_ = false;
    onEndEdit.invoke();
}

void TextInput::submit() {
    // Does nothing on an unfocused field, yet onSubmit still runs.
    endEdit();
    onSubmit.invoke();
}

void TextInput::cancel() {
    if (!focused_) return;
    focused_ = false;  // a cancelled edit is not an ended one: what was typed is not taken
    onCancel.invoke();
}

bool TextInput::append(std::string_view utf8Text) {
    std::string typed = utf8::sanitizeTyped(utf8Text);
    if (maxLength > 0) {
        const size_t have = utf8::length(text), limit = static_cast<size_t>(maxLength);
        // Counted in code points, so a multi-byte character is taken whole or not at all. With
        // maxLength 5 and "abc" held, "xyz" is cut to "xy". The test for a full field also keeps
        // the unsigned subtraction from wrapping.
        typed.resize(have >= limit ? 0 : utf8::prefixBytes(typed, limit - have));
    }
    if (typed.empty()) return false;
    text += typed;
    onChanged.invoke();
    return true;
}

bool TextInput::backspace() {
    if (text.empty()) return false;
    text.erase(utf8::lastCodePointStart(text));
    onChanged.invoke();
    return true;
}

void TextInput::draw(UiPainter& painter, const Rect& r, float pixelsPerUnit) {
    painter.fill(r, interactable ? color : Color{color.r, color.g, color.b, color.a * 0.5f});
    // At most a quarter of the width on each side, so a narrow field keeps half for text: 40
    // pixels wide at scale 1 gives a pad of 10 and an inner width of 20.
    const float pad = std::min(12 * pixelsPerUnit, r.w / 4);
    const Rect inner{r.x + pad, r.y, std::max(r.w - 2 * pad, 0.0f), r.h};
    const bool empty = text.empty();
    TextStyle style;
    style.font = fontFile(font);
    style.pixelSize = fontSize * pixelsPerUnit;
    style.align = TextAlign::Left;
    style.keepEnd = true;  // the end is where typing happens
    const TextLayout layout = layoutText(empty ? placeholder : text, style, {inner.w, inner.h});
    Color ink = textColor;
    if (empty) ink.a *= 0.5f;
    painter.text(inner, layout, style.font, ink);

    if (!focused_ || std::fmod(painter.time(), 1.0) >= 0.5) return;  // the caret blinks once a second
    const float caretH = std::min(style.pixelSize * 1.1f, inner.h);
    // Thick enough to be seen in a small window (6 units: 3 pixels at half the canvas's size).
    const float caretW = std::max(6 * pixelsPerUnit, 2.0f);
    // Before the placeholder's first letter, not on it; after the last letter typed.
    float x = inner.x - std::min(caretW + pixelsPerUnit, pad);
    if (!empty && !layout.lines.empty()) x = inner.x + layout.lines.back().dst.x + layout.lines.back().dst.w + pixelsPerUnit;
    // Text that fills the box would push the caret further right; it stops at the inner edge and
    // is drawn in the padding.
    x = std::min(x, inner.x + inner.w);
    painter.fill({x, r.y + (r.h - caretH) / 2, caretW, caretH}, textColor);
}

}  // namespace vs
