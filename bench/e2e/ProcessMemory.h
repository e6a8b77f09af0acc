#pragma once
#include <sys/types.h>

#include <fstream>
#include <string>

namespace soak {

// Resident memory of a process in KiB (VmRSS), 0 when it cannot be read.
inline long ResidentKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (in >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
    return 0;
}

}  // namespace soak
