#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "net/transport/Transport.h"

namespace ta::net {

// The transport a NetworkManager starts on: a component on the manager's object, so that the
// scene chooses it (loopback in tests, ENet direct, the relay in the game) and the matchmaking
// layer can set it up before the start.
class NetworkTransport : public Component {
public:
    NetworkTransport() { wantsUpdate = false; }
    virtual ITransport& Transport() = 0;
};

// Holds any ITransport; As<T>() reaches its own configuration.
class TransportComponent final : public NetworkTransport {
public:
    explicit TransportComponent(std::unique_ptr<ITransport> transport) : transport_(std::move(transport)) {}

    ITransport& Transport() override { return *transport_; }
    template <class T>
    T* As() const {
        return dynamic_cast<T*>(transport_.get());
    }

private:
    std::unique_ptr<ITransport> transport_;
};

}  // namespace ta::net
