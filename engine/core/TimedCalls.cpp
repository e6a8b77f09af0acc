#include "engine/core/TimedCalls.h"

#include <algorithm>

namespace ta {

namespace {
// Game time accumulates in steps of the frame time: a call due at 0.5 must not wait a frame
// because 0.1 * 5 came out as 0.49999999.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void TimedCalls::Schedule(const Object& owner, std::string name, double due, double period,
                          std::function<void()> fn) {
    calls_.push_back(Call{&owner, owner.life(), std::move(name), due, period, std::move(fn),
                          processing_ ? pass_ : ~0ull});
}

void TimedCalls::Cancel(const Object& owner, std::string_view name) {
    for (auto& c : calls_)
        if (c.owner == &owner && c.name == name) c.cancelled = true;
}

void TimedCalls::CancelAll(const Object& owner) {
    for (auto& c : calls_)
        if (c.owner == &owner) c.cancelled = true;
}

bool TimedCalls::IsScheduled(const Object& owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.owner == &owner && c.name == name && !c.cancelled && c.life->alive;
    });
}

void TimedCalls::Process(double now, const std::function<void(std::exception_ptr)>& report) {
    ++pass_;
    processing_ = true;
    size_t n = calls_.size();
    for (size_t i = 0; i < n; ++i) {
        Call& c = calls_[i];
        if (c.cancelled || !c.life->alive || c.pass == pass_) continue;
        if (c.due > now + kTimeSlack) continue;
        auto fn = c.fn;  // the call may schedule more and move the vector
        if (c.period > 0) {
            c.due += c.period;
        } else {
            c.cancelled = true;
        }
        try {
            fn();
        } catch (...) {
            report(std::current_exception());
        }
    }
    processing_ = false;
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.life->alive; });
}

}  // namespace ta
