#pragma once
#include "engine/core/App.h"

// Where a component's static `Instance` reference lives: in the current App, so that every game in
// a test process keeps its own. The component writes it when it starts (or wakes); it is never
// cleared, and one destroyed with its scene reads as absent.
template <class T>
class InstanceSlot {
public:
    static T* Read() {
        ta::App* app = ta::App::TryCurrent();
        return app ? app->Get<InstanceSlot>().ref_.get() : nullptr;
    }
    static void Write(T& component) { component.app().template Get<InstanceSlot>().ref_ = &component; }

private:
    ta::Ref<T> ref_;
};
