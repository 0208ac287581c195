#pragma once
#include <string>
#include <string_view>

#include "engine/data/Event.h"
#include "engine/ui/Widget.h"

namespace vs {

// A one-line field the player types into (a knight's name). It takes typing while focused;
// the focused field shows a caret. onChanged runs once per change, onEndEdit when it loses
// focus ("return", or a pointer going down elsewhere). "return" also runs onSubmit and "escape"
// onCancel, so a dialog can confirm or cancel from the keyboard.
class TextInput final : public Widget {
public:
    static void describe(Schema<TextInput>& s);
    std::string text;
    std::string placeholder;  // shown, faded, while text is empty
    int maxLength = 0;        // code points; 0: no limit
    Event onChanged;
    Event onEndEdit;
    Event onSubmit;
    Event onCancel;
    float fontSize = 48;  // reference pixels
    std::string font = "fonts/DejaVuSans-Bold.ttf";
    Color textColor{0, 0, 0, 1};
    bool interactable = true;

    // Takes focus from every other field (which ends its edit).
    void focus();
    // Drops focus and runs onEndEdit; nothing when not focused.
    void endEdit();
    // "return": ends the edit, then onSubmit. "escape": drops focus without onEndEdit, then
    // onCancel; nothing when not focused.
    void submit();
    void cancel();
    bool focused() const { return focused_; }
    // Appends typed UTF-8 up to maxLength (broken bytes become U+FFFD, control characters are
    // dropped); whether the text changed.
    bool append(std::string_view utf8);
    // Removes the last code point; whether the text changed.
    bool backspace();

    bool takesPointer() const override { return interactable; }
    void draw(UiPainter& painter, const Rect& rectPx, float pixelsPerUnit) override;

private:
    bool focused_ = false;
};

}  // namespace vs
