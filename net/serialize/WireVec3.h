#pragma once

namespace ta::net {

// The wire's own vector and rotation types: plain data, so the wire layer needs no engine
// header; the engine's Vector3 and Quaternion convert to and from them field by field.
struct WireVec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const WireVec3&) const = default;
};

struct WireQuat {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const WireQuat&) const = default;
};

}  // namespace ta::net
