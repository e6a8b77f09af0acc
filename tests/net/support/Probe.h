#pragma once
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkObject.h"
#include "net/serialize/FixedString64Bytes.h"

namespace ta::net::test {

class Probe;

// What the probes of one App saw, in order.
struct Journal {
    std::vector<std::string> lines;
    // Runs after each line is written, inside the event that wrote it: lets a test act from
    // inside a hook, a change event or a call's body.
    std::function<void(Probe&, const std::string&)> onLine;
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
    // Index of the first line equal to `line`, or -1.
    int IndexOf(const std::string& line) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        return -1;
    }
};

// A networked class with one variable of each permission and type the tests need and one call of
// each kind; it writes everything it sees to its App's Journal as "<object>: <event>".
class Probe : public NetworkBehaviour {
public:
    static constexpr std::uint32_t kOwnerOnly = 569222762;  // ids of the match protocol's shapes
    static constexpr std::uint32_t kAnyone = 1924474306;
    static constexpr std::uint32_t kEcho = 3942943694;
    static constexpr std::uint32_t kTally = 269929844;
    static constexpr std::uint32_t kTallyBack = 285442330;

    NetworkVariable<bool> flag{false};
    NetworkVariable<std::int32_t> count{0, NetworkVariableReadPermission::Everyone,
                                        NetworkVariableWritePermission::Owner};
    NetworkVariable<FixedString64Bytes> label;
    NetworkVariable<std::int32_t> secret{0, NetworkVariableReadPermission::Owner,
                                         NetworkVariableWritePermission::Server};

    std::string_view TypeName() const override { return "Probe"; }
    void OnNetworkSpawn() override {
        Note("spawn owner=" + std::to_string(OwnerClientId()) + " flag=" + (flag.Value() ? "1" : "0") +
             " count=" + std::to_string(count.Value()) + " label=" + label.Value().ToString() +
             " secret=" + std::to_string(secret.Value()));
        flag.OnValueChanged.Connect([this](bool a, bool b) { Note(std::string("flag ") + (a ? "1" : "0") + "->" + (b ? "1" : "0")); });
        count.OnValueChanged.Connect(
            [this](std::int32_t a, std::int32_t b) { Note("count " + std::to_string(a) + "->" + std::to_string(b)); });
        label.OnValueChanged.Connect([this](const FixedString64Bytes&, const FixedString64Bytes& b) {
            Note("label " + b.ToString());
        });
    }
    void OnNetworkDespawn() override { Note("despawn"); }
    void RegisterNetworkVariables() override {
        RegisterVariable("flag", flag);
        RegisterVariable("count", count);
        RegisterVariable("label", label);
        RegisterVariable("secret", secret);
    }
    void RegisterRemoteCalls() override {
        RegisterServerRpc("OwnerOnlyServerRpc", kOwnerOnly, [this](float x, float y, const RpcParams& p) {
            Note("owner-only " + Num(x) + "," + Num(y) + " from " + std::to_string(p.senderClientId));
        });
        RegisterServerRpc(
            "AnyoneServerRpc", kAnyone,
            [this](std::uint64_t id, const RpcParams& p) {
                Note("anyone " + std::to_string(id) + " from " + std::to_string(p.senderClientId));
            },
            {.requireOwnership = false});
        RegisterClientRpc("EchoClientRpc", kEcho, [this](Vector3 v, double d, std::uint64_t id) {
            echoReceivedAt = GetNetworkManager()->LocalTime();
            Note("echo " + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + " " + Num(d) + " " + std::to_string(id));
        });
        RegisterTallies();
    }
    // Calls that only count, for throughput figures.
    void RegisterTallies() {
        RegisterServerRpc("TallyServerRpc", kTally, [this](double) { ++tally; }, {.requireOwnership = false});
        RegisterClientRpc("TallyClientRpc", kTallyBack, [this](double) { ++tally; });
    }
    void Start() override { Note(std::string("start spawned=") + (IsSpawned() ? "1" : "0")); }

    void OwnerOnlyServerRpc(float x, float y) { SendServerRpc(kOwnerOnly, x, y); }
    void AnyoneServerRpc(std::uint64_t id) { SendServerRpc(kAnyone, id); }
    void EchoClientRpc(Vector3 v, double d, std::uint64_t id) { SendClientRpc(kEcho, v, d, id); }
    // A send whose fields do not match the registration: the framework must refuse it.
    void MistypedServerRpc() { SendServerRpc(kOwnerOnly, 1, 2); }

    double echoReceivedAt = -1;  // this peer's network time when the last echo ran
    std::uint64_t tally = 0;

    void TallyServerRpc(double stamp) { SendServerRpc(kTally, stamp); }
    void TallyClientRpc(double stamp) { SendClientRpc(kTallyBack, stamp); }

    void Note(const std::string& text) {
        Journal& journal = app().Get<Journal>();
        journal.lines.push_back(gameObject().name + ": " + text);
        if (journal.onLine) journal.onLine(*this, text);
    }

private:
    static std::string Num(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
};

}  // namespace ta::net::test
