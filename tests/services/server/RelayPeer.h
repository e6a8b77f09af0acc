#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "services/protocol/Api.h"
#include "services/protocol/RelayWire.h"

struct _ENetHost;
struct _ENetPeer;

namespace ta::services::test {

struct RelayPacket {
    std::uint8_t channel = 0;
    bool reliable = false;
    Bytes data;
};

// A raw ENet peer of the relay, as a game's relay transport would be: it connects when it first
// binds, after a hello made of that bind.
class RelayPeer {
public:
    static constexpr std::size_t kChannels = 2;

    explicit RelayPeer(std::uint16_t relayPort);
    ~RelayPeer();
    RelayPeer(const RelayPeer&) = delete;
    RelayPeer& operator=(const RelayPeer&) = delete;

    void Send(ByteView data, std::uint8_t channel = 0, bool reliable = true);
    // As Send, but left for the next Pump to put on the wire, as a game sends many in one frame.
    void Queue(ByteView data, std::uint8_t channel = 0, bool reliable = true);
    // Sends what is queued and takes what arrived; counts data messages received and drops them.
    std::size_t PumpDiscarding();
    void SendData(std::uint32_t target, const std::string& payload, std::uint8_t channel = 0,
                  bool reliable = true);
    // Sends `hello` as a raw datagram, then connects; false when the relay did not take the
    // connection within `timeout`.
    bool Connect(ByteView hello, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Connects first if need be (a relay that takes no connection counts as no answer), sends the
    // bind and answers the relay's reply, if any came.
    std::optional<relay::ControlMessage> Bind(const Allocation& grant, const Bytes& hostConnectionData = {});
    static relay::BindRequest BindRequestOf(const Allocation& grant, const Bytes& hostConnectionData);

    // The next message from the relay; nothing when none came in time.
    std::optional<RelayPacket> Receive(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    std::optional<relay::ControlMessage> ReceiveControl(
        std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // True once the relay has closed the connection (within the timeout); whatever
    // else arrives meanwhile is discarded.
    bool WaitDisconnected(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    void Leave();

private:
    void Service(std::chrono::milliseconds timeout);

    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    std::uint16_t relayPort_ = 0;
    std::deque<RelayPacket> inbox_;
    bool disconnected_ = false;
};

// The data message's source and payload as text, or nothing for any other message.
std::optional<std::pair<std::uint32_t, std::string>> AsData(const RelayPacket& packet);

}  // namespace ta::services::test
