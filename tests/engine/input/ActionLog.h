/*
 * Turns the callbacks of an input action into a list of plain values that tests can compare.
 * ActionLog subscribes one handler to all three phases for as long as it lives, and the Started,
 * Performed and Canceled helpers build the expected entries.
 */
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/input/InputAction.h"

namespace ta::test {

// One reported callback: its phase and value (a float value in x).
struct Report {
    InputActionPhase phase;
    Vector2 value;
    bool operator==(const Report& o) const {
        // Phases must match exactly; values may differ by less than 1e-5 on each axis.
        return phase == o.phase && std::abs(value.x - o.value.x) < 1e-5f && std::abs(value.y - o.value.y) < 1e-5f;
    }
    // GoogleTest finds this by argument lookup and uses it to print reports in failure messages.
    friend void PrintTo(const Report& r, std::ostream* os) {
        *os << PhaseName(r.phase) << "(" << r.value.x << ", " << r.value.y << ")";
    }
};
inline Report Started(float x, float y = 0) { return {InputActionPhase::Started, {x, y}}; }
inline Report Performed(float x, float y = 0) { return {InputActionPhase::Performed, {x, y}}; }
// Expects the value to read as zero on cancel.
inline Report Canceled() { return {InputActionPhase::Canceled, {}}; }
using Reports = std::vector<Report>;

// Records every phase of one action, as its callbacks deliver them.
struct ActionLog {
    explicit ActionLog(InputAction& action) : action(&action) {
        action.started.Subscribe(this, &ActionLog::Note);
        action.performed.Subscribe(this, &ActionLog::Note);
        action.canceled.Subscribe(this, &ActionLog::Note);
    }
    ~ActionLog() {
        // Uses the action, so the action must outlive the log.
        action->started.Unsubscribe(this, &ActionLog::Note);
        action->performed.Unsubscribe(this, &ActionLog::Note);
        action->canceled.Unsubscribe(this, &ActionLog::Note);
    }
    // The subscriptions hold this object's address, so a copy would receive nothing.
    ActionLog(const ActionLog&) = delete;
    ActionLog& operator=(const ActionLog&) = delete;

    void Note(const InputAction::CallbackContext& c) {
        // The read type has to fit the action; a float goes into x with y left at 0.
        Vector2 v = c.action().givesVector() ? c.ReadValue<Vector2>() : Vector2{c.ReadValue<float>(), 0};
        reports.push_back({c.phase(), v});
    }
    // What arrived since the last call.
    Reports Take() { return std::exchange(reports, {}); }

    InputAction* action;
    Reports reports;
};

}  // namespace ta::test
