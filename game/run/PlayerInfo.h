#pragma once
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class TextInput;

// The player's name panel: the name is kept in the stored setting "name" as typed, and the
// panel only closes once there is one.
class PlayerInfo : public Component {
public:
    static void describe(Schema<PlayerInfo>& s);

    ObjectRef playerInfoUi;
    ObjectRef okButton;
    Ref<TextInput> inputField;

    void OpenUi();
    void UpdateName();  // the field's onChanged and onEndEdit
    void CloseUi();
};

}  // namespace vs
