#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ta {

// Calls by name with a first delay and an optional period, processed once per frame (after routines,
// before LateUpdate). A call is due when game time has reached its time; one scheduled while the
// calls are being processed waits for the next processing, so a first delay of 0 runs at the next one.
// A repeating call runs at most once per processing and keeps its phase (next = due + period).
class TimedCalls {
public:
    void Schedule(const Object& owner, std::string name, double due, double period, std::function<void()> fn);
    void Cancel(const Object& owner, std::string_view name);
    void CancelAll(const Object& owner);
    bool IsScheduled(const Object& owner, std::string_view name) const;
    // Runs what is due at `now`; `report` receives exceptions thrown by a call.
    void Process(double now, const std::function<void(std::exception_ptr)>& report);
    size_t size() const { return calls_.size(); }

private:
    struct Call {
        const Object* owner;
        std::shared_ptr<Life> life;
        std::string name;
        double due;
        double period;  // <= 0: once
        std::function<void()> fn;
        unsigned long long pass;  // the processing pass during which it was scheduled
        bool cancelled = false;
    };
    std::vector<Call> calls_;
    unsigned long long pass_ = 0;
    bool processing_ = false;
};

}  // namespace ta
