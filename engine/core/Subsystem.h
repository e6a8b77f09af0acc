#pragma once

namespace ta {

class App;

// A part of the engine that takes part in the frame (physics, input, network, render, audio).
// The App calls each hook in its phase, in the order the subsystems were added.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void OnInput(App&) {}
    virtual void OnFixedStep(App&, double /*dt*/) {}
    virtual void OnNetworkReceive(App&) {}
    virtual void OnNetworkSend(App&) {}
    virtual void OnRender(App&) {}
    // After every object is gone, before the App's own state is torn down.
    virtual void OnShutdown(App&) {}
};

}  // namespace ta
