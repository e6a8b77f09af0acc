#pragma once
#include "engine/core/Component.h"

// Keeps its (top-level) object, with everything under it, across every later scene load.
class DontDestroy : public ta::Component {
public:
    DontDestroy() { wantsUpdate = false; }
    void Start() override;
};
