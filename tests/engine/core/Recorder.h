/*
 * A component that makes the order and number of lifecycle calls testable, by appending one line
 * per hook to a list the test owns.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace ta::test {

// Writes "<name>.<hook>" for every lifecycle hook into a shared journal.
class Recorder : public Component {
public:
    // Not owned; it must outlive the component, because OnDestroy still writes to it.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    bool recordUpdates = false;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (recordUpdates) Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) {
        // Hooks that run before a journal is set leave no entry.
        if (journal) journal->push_back(label + "." + hook);
    }
};

}  // namespace ta::test
