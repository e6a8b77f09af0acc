#pragma once
#include <stdexcept>
#include <string>

namespace ta::services {

// A refusal or failure of the online services, with the service's own message (what the game logs
// after its fixed prefix). status is the HTTP status of the refusal, 0 when no answer came; kind is the
// service's error kind ("not_found", "conflict", ...) or one of the SDK's own ("unreachable",
// "bad_answer", "not_initialized").
class ServicesException : public std::runtime_error {
public:
    ServicesException(const std::string& message, int status, std::string kind)
        : std::runtime_error(message), status_(status), kind_(std::move(kind)) {}
    int status() const { return status_; }
    const std::string& kind() const { return kind_; }

private:
    int status_;
    std::string kind_;
};

class ServicesInitializationException : public ServicesException {
public:
    using ServicesException::ServicesException;
};

class AuthenticationException : public ServicesException {
public:
    using ServicesException::ServicesException;
};

class RelayServiceException : public ServicesException {
public:
    using ServicesException::ServicesException;
};

class LobbyServiceException : public ServicesException {
public:
    using ServicesException::ServicesException;
};

}  // namespace ta::services
