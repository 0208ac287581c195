#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Module.h"

namespace vs {

// One referral event of the sharing service.
struct ReferralEvent {
    enum class Kind { ReceivedShareOpened, SentShareOpened };
    Kind kind = Kind::ReceivedShareOpened;
    bool firstLaunch = false;  // the install came from this share (this one, or the receiver's)
    std::string userId;        // received: the sender's id; sent: the receiver's id
    std::string text() const;  // the event's text form, for the log
};

// The sharing service's referral side on this machine: events are queued where they happen
// (opening someone else's replay) and delivered on the main thread, after the call that caused
// them, to the handlers subscribed. A handler subscribed again is still called once per event.
// A module of the game's engine; it also keeps what this engine has shared.
class ReferralService : public Module {
public:
    using Handler = void (*)(const ReferralEvent&);

    void subscribeReceived(Handler h);
    void subscribeSent(Handler h);
    using Module::start;  // the engine's, beside the service's own below
    void start();
    bool started() const { return started_; }

    // Queues an event; it is delivered by the next deliver() once the service has started.
    void post(ReferralEvent event);
    // Called once a frame by the game: hands the queued events to the handlers.
    void deliver();
    size_t pending() const { return queue_.size(); }

    // The last replay uploaded and its address: sharing it again needs no second upload.
    struct Upload {
        std::filesystem::path file;
        std::string address;
        std::filesystem::path uploading;  // a second press while it goes waits for the same upload
    };
    Upload lastUpload;
    bool askingNews = false;  // a request for the news of our shares is out

private:
    std::vector<Handler> received_;
    std::vector<Handler> sent_;
    std::vector<ReferralEvent> queue_;
    bool started_ = false;
};

}  // namespace vs
