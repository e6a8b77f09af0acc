#pragma once
#include "engine/core/Component.h"

// Marks the join panel's server list; it has no work of its own.
class ListServers : public ta::Component {
public:
    ListServers() { wantsUpdate = false; }
};
