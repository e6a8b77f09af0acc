#pragma once
#include <cstdint>

namespace ta::net {

// How much the framework says about itself. Its error and warning logs (a refused call or
// write, a dropped message) show at Normal or more detailed; Developer adds its own tracing.
enum class NetworkLogLevel : std::uint8_t {
    Developer,
    Normal,
    Nothing,
};

}  // namespace ta::net
