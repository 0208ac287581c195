#include "game/run/PlayerInfo.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/TextInput.h"
#include "game/run/Ui.h"

namespace vs {

void PlayerInfo::describe(Schema<PlayerInfo>& s) {
    s.field("playerInfoUi", &PlayerInfo::playerInfoUi).field("okButton", &PlayerInfo::okButton);
    s.field("inputField", &PlayerInfo::inputField);
    s.op("OpenUi", &PlayerInfo::OpenUi).op("UpdateName", &PlayerInfo::UpdateName).op("CloseUi", &PlayerInfo::CloseUi);
}

void PlayerInfo::OpenUi() {
    std::string name = engine().settings().getString("name");
    if (TextInput* field = inputField.get()) field->text = name;
    setShown(playerInfoUi, true);
    setShown(okButton, !name.empty());
}

void PlayerInfo::UpdateName() {
    TextInput* field = inputField.get();
    if (!field) return;
    engine().settings().setString("name", field->text);
    std::string stored = engine().settings().getString("name");
    log::line("player name: " + stored);
    setShown(okButton, !stored.empty());
}

void PlayerInfo::CloseUi() {
    if (!engine().settings().getString("name").empty()) setShown(playerInfoUi, false);
}

}  // namespace vs
