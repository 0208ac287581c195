/*
 * Treats the name dialog as a small transaction over one stored setting. OpenUi remembers the
 * name, UpdateName writes edits straight to settings, and the dialog then ends in CloseUi, which
 * keeps the stored name, or in Cancel, which restores the remembered one. OpenUi has to run first,
 * since both endings compare against what it remembered.
 */
#include "game/run/PlayerInfo.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextInput.h"
#include "game/run/Ui.h"
#include "game/scores/RunSubmitter.h"

namespace vs {

void PlayerInfo::describe(Schema<PlayerInfo>& s) {
    s.field("playerInfoUi", &PlayerInfo::playerInfoUi).field("okButton", &PlayerInfo::okButton);
    s.field("inputField", &PlayerInfo::inputField);
    s.op("OpenUi", &PlayerInfo::OpenUi).op("UpdateName", &PlayerInfo::UpdateName).op("CloseUi", &PlayerInfo::CloseUi);
    s.op("Cancel", &PlayerInfo::Cancel);
}

void PlayerInfo::showOk(bool usable) {
    setShown(okButton, true);
    if (Object* o = okButton.get())
        if (Button* b = o->get<Button>()) b->interactable = usable;
}

void PlayerInfo::OpenUi() {
    std::string name = engine().settings().getString("name");
    nameAtOpen_ = name;
    setShown(playerInfoUi, true);
    if (TextInput* field = inputField.get()) {
        field->text = name;
        field->focus();  // the player types at once, and Enter or Escape answer the dialog
    }
    showOk(!name.empty());
}

void PlayerInfo::UpdateName() {
    TextInput* field = inputField.get();
    if (!field) return;
    engine().settings().setString("name", field->text);
    // Read back rather than taken from the field, so OK follows what the settings really hold.
    std::string stored = engine().settings().getString("name");
    log::line("player name: " + stored);
    showOk(!stored.empty());
}

void PlayerInfo::CloseUi() {
    const std::string name = engine().settings().getString("name");
    if (name.empty()) return;
    if (TextInput* field = inputField.get()) field->endEdit();
    setShown(playerInfoUi, false);
    // A new name is claimed on the score server: the old one is freed, or another player has it
    // and the panel opens again to say so.
    if (name == nameAtOpen_) return;
    // The answer may come after this panel is gone, so the callback holds a Ref and checks it. A
    // panel already open again is left alone, because OpenUi would overwrite what is being typed.
    if (RunSubmitter* submitter = engine().findModule<RunSubmitter>()) {
        Ref<PlayerInfo> self(this);
        submitter->claimName(name, [self] {
            if (PlayerInfo* info = self.get(); info && !(info->playerInfoUi.get() && info->playerInfoUi.get()->active()))
                info->OpenUi();
        });
    }
}

void PlayerInfo::Cancel() {
    Settings& settings = engine().settings();
    if (settings.getString("name") != nameAtOpen_) {
        settings.setString("name", nameAtOpen_);
        log::line("player name: " + nameAtOpen_);
    }
    if (TextInput* field = inputField.get()) {
        // The text is set after the field's own cancel, so the restored name is what remains in
        // it.
        field->cancel();
        field->text = nameAtOpen_;
    }
    setShown(playerInfoUi, false);
}

}  // namespace vs
