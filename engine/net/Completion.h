#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vs {

// The value of a completion that carries none.
struct Nothing {};

// The end of an operation that finishes later, on the main thread. Copies share one state, so the
// handle may be kept, dropped or waited on by a routine:
//   while (!c.done()) co_await nextFrame();
// then() callbacks run when it completes; on a handle already complete, at once.
template <class T>
class Completion {
public:
    Completion() : state_(std::make_shared<State>()) {}

    bool done() const { return state_->done; }
    bool failed() const { return state_->done && !state_->error.empty(); }
    const std::string& error() const { return state_->error; }
    const T& value() const { return state_->value; }

    const Completion& then(std::function<void(const Completion&)> fn) const {
        if (state_->done)
            fn(*this);
        else
            state_->waiters.push_back(std::move(fn));
        return *this;
    }

    void complete(T value) const { finish(std::move(value), {}); }
    // Ends it with an error (the operation could not even be started).
    void fail(std::string error) const { finish(T{}, error.empty() ? "failed" : std::move(error)); }

private:
    struct State {
        bool done = false;
        T value{};
        std::string error;
        std::vector<std::function<void(const Completion&)>> waiters;
    };
    void finish(T value, std::string error) const {
        if (state_->done) return;
        state_->done = true;
        state_->value = std::move(value);
        state_->error = std::move(error);
        auto waiters = std::move(state_->waiters);
        for (auto& fn : waiters) fn(*this);
    }
    std::shared_ptr<State> state_;
};

}  // namespace vs
