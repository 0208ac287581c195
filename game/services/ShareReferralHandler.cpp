#include "game/services/ShareReferralHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/LaunchSelf.h"
#include "engine/ui/Text.h"
#include "game/services/Recorder.h"
#include "game/services/ReferralService.h"

namespace vs {

void ShareReferralHandler::describe(Schema<ShareReferralHandler>& s) {
    s.field("sharePanel", &ShareReferralHandler::sharePanel);
    s.field("shareFileText", &ShareReferralHandler::shareFileText);
    s.field("shareStatusText", &ShareReferralHandler::shareStatusText);
    s.op("Refer", &ShareReferralHandler::Refer).op("CloseShare", &ShareReferralHandler::CloseShare);
    s.op("WatchReplay", &ShareReferralHandler::WatchReplay);
}

void ShareReferralHandler::onReceivedShareOpened(const ReferralEvent& e) {
    log::line("Got event: " + e.text());
    if (e.firstLaunch) log::line("Installed from a referral from " + e.userId);
}

void ShareReferralHandler::onSentShareOpened(const ReferralEvent& e) {
    log::line("Got event: " + e.text());
    if (e.firstLaunch) log::line(e.userId + " installed the app from our referral");
}

void ShareReferralHandler::onStart() {
    ReferralService& service = ReferralService::get();
    service.subscribeReceived(&ShareReferralHandler::onReceivedShareOpened);
    service.subscribeSent(&ShareReferralHandler::onSentShareOpened);
    service.start();
}

// The service has no loop of its own: its events reach the game here, on the main thread.
void ShareReferralHandler::onFrame() { ReferralService::get().deliver(); }

std::string ShareReferralHandler::shareText(int height, const std::string& file) {
    return "I climbed " + std::to_string(height) + "m in Vaultspire! Watch my run: vaultspire replay " + file;
}

void ShareReferralHandler::Refer() {
    const std::filesystem::path& file = Recorder::get().lastReplay();
    std::string where, status;
    if (file.empty()) {
        where = "No replay yet";
        status = "Lose a run to record one";
    } else {
        where = file.string();
        copyToClipboard(engine(), shareText(Recorder::get().lastHeight(), file.string()));
        status = "Share text copied to the clipboard";
    }
    if (Text* t = shareFileText.get()) t->text = where;
    if (Text* t = shareStatusText.get()) t->text = status;
    if (Object* panel = sharePanel.get()) panel->setActive(true);
}

void ShareReferralHandler::CloseShare() {
    if (Object* panel = sharePanel.get()) panel->setActive(false);
}

void ShareReferralHandler::WatchReplay() {
    const std::filesystem::path& file = Recorder::get().lastReplay();
    if (file.empty()) {
        log::warn("no replay to watch yet");
        return;
    }
    launchSelf(engine(), {"replay", file.string()});
}

}  // namespace vs
