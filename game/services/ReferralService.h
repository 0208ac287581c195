#pragma once
#include <functional>
#include <string>
#include <vector>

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
class ReferralService {
public:
    using Handler = void (*)(const ReferralEvent&);
    static ReferralService& get();

    void subscribeReceived(Handler h);
    void subscribeSent(Handler h);
    void start();
    bool started() const { return started_; }

    // Queues an event; it is delivered by the next deliver() once the service has started.
    void post(ReferralEvent event);
    // Called once a frame by the game: hands the queued events to the handlers.
    void deliver();
    size_t pending() const { return queue_.size(); }

    void reset() { *this = ReferralService(); }

private:
    std::vector<Handler> received_;
    std::vector<Handler> sent_;
    std::vector<ReferralEvent> queue_;
    bool started_ = false;
};

}  // namespace vs
