#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class TextInput;

// The player's name panel: the name is kept in the stored setting "name" as typed, and the
// panel only closes once there is one, or on Cancel, which puts back the name it opened with.
class PlayerInfo : public Component {
public:
    static void describe(Schema<PlayerInfo>& s);

    ObjectRef playerInfoUi;
    ObjectRef okButton;  // always shown; it only takes a tap while there is a name
    Ref<TextInput> inputField;

    void OpenUi();
    void UpdateName();  // the field's onChanged and onEndEdit
    void CloseUi();     // OK, and the field's onSubmit (Enter)
    void Cancel();      // Cancel, and the field's onCancel (Escape)

private:
    void showOk(bool usable);
    std::string nameAtOpen_;
};

}  // namespace vs
