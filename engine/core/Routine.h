#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace vs {

// A timed routine: a C++20 coroutine that waits in game time between its steps.
//   Routine Bullet::TryLose() { freeze(); co_await seconds(0.4f); showLoseScreen(); }
// A routine does nothing until a component starts it (Component::start); it then runs at once up
// to its first wait, and resumes on the main loop after the frame updates. It ends with its owner.
class Routine {
public:
    enum class Wait { None, Seconds, Frame };

    struct promise_type {
        Wait wait = Wait::None;
        double wakeAt = 0;  // game time at which a Seconds wait is over
        float seconds = 0;  // the length asked for; the scheduler turns it into wakeAt
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct SecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::Wait::Frame; }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled game time (stands still while the game is paused).
inline SecondsAwaiter seconds(float s) { return {s}; }
// Waits until the routine phase of the next frame.
inline NextFrameAwaiter nextFrame() { return {}; }

}  // namespace vs
