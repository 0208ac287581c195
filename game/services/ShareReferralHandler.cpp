#include "game/services/ShareReferralHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/LaunchSelf.h"
#include "engine/ui/Text.h"
#include "game/scores/ScoreServerSettings.h"
#include "game/services/Recorder.h"
#include "game/services/ReferralService.h"
#include "game/services/ReplayShare.h"

namespace vs {

void ShareReferralHandler::describe(Schema<ShareReferralHandler>& s) {
    s.field("sharePanel", &ShareReferralHandler::sharePanel);
    s.field("watchReplayButton", &ShareReferralHandler::watchReplayButton);
    s.field("shareFileText", &ShareReferralHandler::shareFileText);
    s.field("shareAddressText", &ShareReferralHandler::shareAddressText);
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
    if (Object* button = watchReplayButton.get(); button && !canLaunchSelf()) button->setActive(false);
    referrals_ = engine().findModule<ReferralService>();
    recorder_ = engine().findModule<Recorder>();
    if (!referrals_) return;  // an engine without the game's services
    referrals_->subscribeReceived(&ShareReferralHandler::onReceivedShareOpened);
    referrals_->subscribeSent(&ShareReferralHandler::onSentShareOpened);
    referrals_->start();
}

// The service has no loop of its own: its events reach the game here, on the main thread.
void ShareReferralHandler::onFrame() {
    if (referrals_) referrals_->deliver();
}

std::string ShareReferralHandler::shareText(int height, const std::string& where, const std::string& day) {
    if (!day.empty())
        return "I climbed " + std::to_string(height) + "m on " + day +
               "'s daily tower in Vaultspire! Race my ghost: vaultspire play --ghost " + where;
    return "I climbed " + std::to_string(height) + "m in Vaultspire! Watch my run: vaultspire replay " + where;
}

namespace {
void setText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get()) t->text = value;
}

// An address shown in two lines, the replay's id on the second: one line of it is too small to read.
std::string shownAddress(const std::string& address) {
    size_t id = address.rfind('/');
    return id == std::string::npos ? address : address.substr(0, id + 1) + "\n" + address.substr(id + 1);
}

// Not inside a UTF-8 character: a folder name may be in any script.
size_t atCharacter(const std::string& s, size_t i) {
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// The replay file as its folder over its name, a long folder shortened in the middle: the whole
// path on one line shrinks out of reading in a small window. The clipboard gets the whole path.
std::string shownFile(const std::filesystem::path& file) {
    constexpr size_t kLongest = 40, kHead = 14;  // the head keeps the home folder, the tail ".../replays/"
    const std::string name = file.filename().string();
    const std::string whole = file.string();
    if (name.empty() || name.size() == whole.size()) return whole;
    std::string folder = whole.substr(0, whole.size() - name.size());
    if (folder.size() > kLongest) {
        const size_t head = atCharacter(folder, kHead);
        const size_t tail = atCharacter(folder, folder.size() - (kLongest - kHead - 1));
        if (head < tail) folder = folder.substr(0, head) + "\xE2\x80\xA6" + folder.substr(tail);
    }
    return folder + "\n" + name;
}
}  // namespace

void ShareReferralHandler::Refer() {
    if (!recorder_ || !referrals_) return;
    const std::filesystem::path file = recorder_->lastReplay();
    if (Object* panel = sharePanel.get()) panel->setActive(true);
    if (file.empty()) {
        setText(shareFileText, "No replay yet");
        setText(shareAddressText, "");
        setText(shareStatusText, "Lose a run to record one");
        return;
    }
    const int height = recorder_->lastHeight();
    const std::string day = recorder_->lastDaily();
    setText(shareFileText, shownFile(file));
    setText(shareStatusText,
            day.empty() ? "Share text copied to the clipboard" : "Challenge copied: it races this run on " + day + "'s tower");
    ReferralService::Upload& last = referrals_->lastUpload;
    if (last.file == file) {
        setText(shareAddressText, shownAddress(last.address));
        copyToClipboard(engine(), shareText(height, last.address, day));
        return;
    }
    // The file at once; the address replaces it on the clipboard when the upload is done.
    copyToClipboard(engine(), shareText(height, file.string(), day));
    if (ScoreServerSettings::load(engine()).offline()) {
        setText(shareAddressText, "Not uploaded: no score server is set");
        return;
    }
    setText(shareAddressText, "Uploading the replay...");
    if (last.uploading == file) return;
    last.uploading = file;
    Engine* game = &engine();
    ObjectRef panel = sharePanel;
    Ref<Text> fileText = shareFileText, addressText = shareAddressText;
    replayshare::upload(engine(), file, [file, height, day, game, panel, fileText, addressText](ReplayUpload up) {
        // An answer that comes while the engine goes finds the service gone and is dropped.
        ReferralService* referrals = game->findModule<ReferralService>();
        if (!referrals) return;
        referrals->lastUpload.uploading.clear();
        if (!up.address.empty()) referrals->lastUpload = {file, up.address, {}};
        // The dialog says it plainly; the log keeps what the connection said.
        if (up.address.empty()) log::warn("share: the replay was not uploaded (" + up.error + ")");
        // Only the dialog still open on this replay is changed: the player may have moved on.
        Object* open = panel.get();
        Text* shown = fileText.get();
        if (!open || !open->active() || !shown || shown->text != shownFile(file)) return;
        if (up.address.empty()) {
            setText(addressText, up.said);
            return;
        }
        setText(addressText, shownAddress(up.address));
        copyToClipboard(*game, shareText(height, up.address, day));
    });
}

void ShareReferralHandler::CloseShare() {
    if (Object* panel = sharePanel.get()) panel->setActive(false);
}

void ShareReferralHandler::WatchReplay() {
    const std::filesystem::path file = recorder_ ? recorder_->lastReplay() : std::filesystem::path();
    if (file.empty()) {
        log::warn("no replay to watch yet");
        return;
    }
    // The replay window is this install too: its own run is no share opened from elsewhere.
    std::vector<std::string> arguments{"replay", file.string()};
    if (const std::filesystem::path& data = engine().config().dataDir; !data.empty())
        arguments.insert(arguments.end(), {"--data-dir", data.string()});
    launchSelf(engine(), arguments);
}

}  // namespace vs
