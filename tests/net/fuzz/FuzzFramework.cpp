// libFuzzer entry: any bytes as a packet that reaches a running framework, from a client to the
// host or from the host to a client, past the sender's own checks. The first byte picks the
// direction (bit 0) and the channel (bit 1); the rest is the packet. A connected world (a host,
// one client, both tanks and a barrier with network ids 1, 2 and 3) lives across inputs and is
// built again when the input got the client cut off, and every so often to bound its growth.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "tests/net/support/NetWorld.h"

namespace {

using namespace ta::net;
using namespace ta::net::test;

constexpr int kRebuildEvery = 2000;

struct Fixture {
    NetWorld world{WorldOptions{.clients = 1, .logLevel = NetworkLogLevel::Nothing}};
    int inputs = 0;
    bool ready = false;

    Fixture() {
        if (!world.StartHost() || !world.JoinAll()) return;
        SpawnFromTemplate(world.host(), "Barrier");
        world.Step(0.1);
        ready = world.client(1).ProbeWithId(3) != nullptr;
    }
    bool Healthy() {
        return ready && inputs < kRebuildEvery && world.host().nm().IsListening() &&
               world.client(1).nm().IsConnectedClient();
    }
};

std::unique_ptr<Fixture>& Current() {
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    auto& fixture = Current();
    if (!fixture || !fixture->Healthy()) {
        fixture.reset();
        fixture = std::make_unique<Fixture>();
        if (!fixture->ready) __builtin_trap();  // the world itself must come up
    }
    ++fixture->inputs;
    NetWorld& w = fixture->world;
    const Channel channel = (data[0] & 2) ? Channel::UnreliableSequenced : Channel::ReliableOrdered;
    const std::span<const std::uint8_t> packet(data + 1, size - 1);
    if (data[0] & 1) {
        w.InjectFromHost(1, packet, channel);
    } else {
        w.Inject(w.client(1), packet, channel);
    }
    w.Step(1.0 / 60);
    return 0;
}
