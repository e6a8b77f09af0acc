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

// A raw ENet peer of the relay, as a game's relay transport would be.
class RelayPeer {
public:
    static constexpr std::size_t kChannels = 2;

    explicit RelayPeer(std::uint16_t relayPort);
    ~RelayPeer();
    RelayPeer(const RelayPeer&) = delete;
    RelayPeer& operator=(const RelayPeer&) = delete;

    void Send(ByteView data, std::uint8_t channel = 0, bool reliable = true);
    void SendData(std::uint32_t target, const std::string& payload, std::uint8_t channel = 0,
                  bool reliable = true);
    // Sends the bind and answers the relay's reply, if any came.
    std::optional<relay::ControlMessage> Bind(const Allocation& grant, const Bytes& hostConnectionData = {});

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
    std::deque<RelayPacket> inbox_;
    bool disconnected_ = false;
};

// The data message's source and payload as text, or nothing for any other message.
std::optional<std::pair<std::uint32_t, std::string>> AsData(const RelayPacket& packet);

}  // namespace ta::services::test
