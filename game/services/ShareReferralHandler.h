#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace vs {

class Recorder;
class ReferralService;
class Text;
struct ReferralEvent;

// Starts the recording and sharing service and logs its referral events; offers the player the
// last replay: our share dialog (where the file is, its address once uploaded to the score server,
// a share text on the clipboard) and watching it.
// It lives on the gameplay scene's World object and comes again with every load; its two handlers
// are made once and the service hears each only once, so every event is logged once.
class ShareReferralHandler : public Component {
public:
    static void describe(Schema<ShareReferralHandler>& s);

    ObjectRef sharePanel;         // the share dialog
    ObjectRef watchReplayButton;  // hidden where a replay window cannot be opened (the browser)
    Ref<Text> shareFileText;      // where the replay file is
    Ref<Text> shareAddressText;   // its address on the score server, or why it has none
    Ref<Text> shareStatusText;    // what was copied, or why there is nothing to share

    void Refer();
    void CloseShare();
    void WatchReplay();

    static void onReceivedShareOpened(const ReferralEvent& e);
    static void onSentShareOpened(const ReferralEvent& e);
    // The text a friend gets for a replay of this height: where to open it (an address or a file).
    // A daily run's text is a challenge: the address races it on that day's tower.
    static std::string shareText(int height, const std::string& where, const std::string& day = {});

    void onStart() override;
    void onFrame() override;

private:
    ReferralService* referrals_ = nullptr;  // the engine's services
    Recorder* recorder_ = nullptr;
};

}  // namespace vs
