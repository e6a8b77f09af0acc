#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "services/server/Server.h"

namespace ta::services {

class OptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    ServerConfig config;
    bool help = false;
};

// The daemon's command line (without the program name). Throws OptionsError.
Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace ta::services
