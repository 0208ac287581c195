#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Text;

// The keys panel of the settings screen: each row shows the key an action is bound to; pressing
// its button waits for the next key the player presses (Escape keeps the old one).
class KeyBindings : public Component {
public:
    struct Row {
        std::string action;  // "left", "right", "up", "R", "escape"
        Ref<Text> text;
        static void describe(Schema<Row>& s);
    };
    static void describe(Schema<KeyBindings>& s);

    ObjectRef panel;
    ObjectRef openedFrom;  // the settings panel: out of sight while the keys stand over it
    std::vector<Row> rows;

    void Open();
    void Close();
    void Rebind(std::string action);
    void onFrame() override;

private:
    void showKeys();
};

}  // namespace vs
