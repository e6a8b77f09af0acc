/*
 * Keeps a table of packet and byte totals beside the transport it owns. Send is the one forwarding
 * method that also touches the table; Sent, SentTotal and ResetCounts read, add up and clear it.
 * Shutdown leaves the totals alone, so a caller that wants figures for one phase resets them
 * first.
 */
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "net/transport/Transport.h"
#include "net/wire/Messages.h"

namespace ta::net::test {

// Passes everything to the transport it wraps and counts what is sent, by message kind (the
// first byte of a packet), so that tests and benchmarks can see what went on the wire.
class CountingTransport final : public ITransport {
public:
    struct Count {
        std::uint64_t packets = 0;
        std::uint64_t bytes = 0;
    };

    explicit CountingTransport(std::unique_ptr<ITransport> inner) : inner_(std::move(inner)) {}

    ITransport& Inner() const { return *inner_; }
    // The kind is used directly as an index, so it must not exceed kLastMessageKind.
    const Count& Sent(MessageKind kind) const { return sent_[static_cast<std::size_t>(kind)]; }
    Count SentTotal() const {
        Count total;
        for (const Count& c : sent_) {
            total.packets += c.packets;
            total.bytes += c.bytes;
        }
        return total;
    }
    void ResetCounts() { sent_ = {}; }

    bool StartServer() override { return inner_->StartServer(); }
    bool StartClient() override { return inner_->StartClient(); }
    void Update(double now) override { inner_->Update(now); }
    std::optional<TransportEvent> Poll() override { return inner_->Poll(); }
    SendResult Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
        const SendResult r = inner_->Send(peer, channel, bytes);
        // A refused send, an empty packet or a first byte past the last kind still has its result
        // returned but adds to no slot; the range check also guards the index below.
        if (r == SendResult::Sent && !bytes.empty() && bytes[0] < sent_.size()) {
            Count& c = sent_[bytes[0]];
            ++c.packets;
            c.bytes += bytes.size();
        }
        return r;
    }
    void Flush() override { inner_->Flush(); }
    void DisconnectPeer(PeerId peer) override { inner_->DisconnectPeer(peer); }
    void Shutdown() override { inner_->Shutdown(); }
    TransportState State() const override { return inner_->State(); }
    std::optional<double> RoundTripTime(PeerId peer) const override { return inner_->RoundTripTime(peer); }
    std::size_t MaxPacketSize() const override { return inner_->MaxPacketSize(); }

private:
    std::unique_ptr<ITransport> inner_;
    // One slot more than the highest kind's value, so that this kind has a slot too.
    std::array<Count, static_cast<std::size_t>(kLastMessageKind) + 1> sent_{};
};

}  // namespace ta::net::test
