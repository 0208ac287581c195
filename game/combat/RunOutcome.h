#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Module.h"

namespace vs {

class Engine;

// Why a run was lost, as the lose screen tells the player; indexes Ui::loseReasons.
enum class LoseReason { OutOfBullets = 0, OutOfHearts = 1, FellBehind = 2 };

// The end of a run, said once. The knight's Bullet tells it: the run is lost (and why, when a
// defeat said so; a script or a test may end a run for no reason), or a lost run goes on. The
// screens, the score, the recorder, analytics and the advertisements listen. Each listener hears
// every telling inside the call, on the main thread, in the order they subscribed.
class RunOutcome : public Module {
public:
    using LostListener = std::function<void(std::optional<LoseReason>)>;
    using ContinuedListener = std::function<void()>;

    RunOutcome();

    // Listening lasts as long as this is kept (a component keeps it as a member); it may
    // outlive the outcome it listens to.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class RunOutcome;
        struct Lists;
        Subscription(std::weak_ptr<Lists> lists, uint64_t id) : lists_(std::move(lists)), id_(id) {}
        void leave();
        std::weak_ptr<Lists> lists_;
        uint64_t id_ = 0;
    };

    [[nodiscard]] Subscription onLost(LostListener listener);
    [[nodiscard]] Subscription onContinued(ContinuedListener listener);

    void lost(std::optional<LoseReason> reason);
    void continued();

private:
    std::shared_ptr<Subscription::Lists> lists_;
};

// The engine's run outcome; null for an engine without the game's modules, where nothing listens.
RunOutcome* runOutcome(Engine& engine);

}  // namespace vs
