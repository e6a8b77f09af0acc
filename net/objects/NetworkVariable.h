#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "engine/core/Signal.h"
#include "net/objects/NetworkSerializer.h"

namespace ta::net {

class NetworkBehaviour;

enum class NetworkVariableReadPermission : std::uint8_t {
    Everyone,
    Owner,  // only the owner (and the host, which keeps every value) receives it
};

enum class NetworkVariableWritePermission : std::uint8_t {
    Server,  // only the host writes it
    Owner,   // only the client that owns the object writes it
};

const char* WritePermissionName(NetworkVariableWritePermission permission);

// The untyped face the framework moves values through.
class NetworkVariableBase {
public:
    NetworkVariableBase(NetworkVariableReadPermission read, NetworkVariableWritePermission write)
        : read_(read), write_(write) {}
    virtual ~NetworkVariableBase() = default;
    NetworkVariableBase(const NetworkVariableBase&) = delete;
    NetworkVariableBase& operator=(const NetworkVariableBase&) = delete;

    NetworkVariableReadPermission ReadPermission() const { return read_; }
    NetworkVariableWritePermission WritePermission() const { return write_; }
    const std::string& Name() const { return name_; }
    // Whether a write made on this peer now would be accepted. A variable whose object is not
    // spawned holds a local value that the spawn will carry, so it may always be written.
    bool CanWrite() const;
    // Whether the given client receives this variable's value.
    bool CanClientRead(std::uint64_t clientId) const;
    // Where it is registered: empty until its behaviour registers it.
    NetworkBehaviour* Behaviour() const { return behaviour_; }
    std::size_t Index() const { return index_; }

    // The name of the value's encoding, for the protocol hash.
    virtual std::string WireType() const = 0;
    virtual void WriteValue(ByteWriter& w) const = 0;
    // -1: the bytes are not exactly one value; 0: the value already held; 1: a new value.
    virtual int Compare(std::span<const std::uint8_t> bytes) const = 0;
    // Takes bytes that Compare accepted; with `raise`, a new value raises the change event.
    virtual void Apply(std::span<const std::uint8_t> bytes, bool raise) = 0;

protected:
    // The permission check of a write on this peer; logs the refusal.
    bool AllowWrite() const;
    // Sends the new value to the peers that should have it.
    void Written();

private:
    friend class NetworkBehaviour;
    NetworkVariableReadPermission read_;
    NetworkVariableWritePermission write_;
    NetworkBehaviour* behaviour_ = nullptr;
    std::size_t index_ = 0;
    std::string name_;
};

// A value that one side writes and every peer reads, kept in step by the framework.
template <NetworkSerializable T>
class NetworkVariable final : public NetworkVariableBase {
public:
    explicit NetworkVariable(T initial = T{},
                             NetworkVariableReadPermission read = NetworkVariableReadPermission::Everyone,
                             NetworkVariableWritePermission write = NetworkVariableWritePermission::Server)
        : NetworkVariableBase(read, write), value_(std::move(initial)) {}

    const T& Value() const { return value_; }
    // Writing the value already held does nothing. A refused write logs an error and keeps the
    // value. Otherwise the new value goes to the other peers and the change event runs here at once.
    void SetValue(const T& value) {
        if (SameNetworkValue(value, value_)) return;
        if (!AllowWrite()) return;
        T previous = std::exchange(value_, value);
        Written();
        OnValueChanged.Emit(previous, value_);
    }

    // (previous, current), on the writer at once and on every other peer when the value arrives.
    Signal<T, T> OnValueChanged;

    std::string WireType() const override { return WireTypeName<T>(); }
    void WriteValue(ByteWriter& w) const override { NetworkSerializer<T>::Write(w, value_); }
    int Compare(std::span<const std::uint8_t> bytes) const override {
        T v{};
        if (!Decode(bytes, v)) return -1;
        return SameNetworkValue(v, value_) ? 0 : 1;
    }
    void Apply(std::span<const std::uint8_t> bytes, bool raise) override {
        T v{};
        if (!Decode(bytes, v) || SameNetworkValue(v, value_)) return;
        T previous = std::exchange(value_, std::move(v));
        if (raise) OnValueChanged.Emit(previous, value_);
    }

private:
    static bool Decode(std::span<const std::uint8_t> bytes, T& out) {
        ByteReader r(bytes);
        return NetworkSerializer<T>::Read(r, out) && r.Remaining() == 0;
    }

    T value_;
};

}  // namespace ta::net
