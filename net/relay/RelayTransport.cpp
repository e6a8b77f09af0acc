/*
 * Carries a host's or a client's traffic over one link to a relay and turns what arrives there
 * into events for the caller. A set-up call stores the role and endpoint that the matching start
 * call checks for; starting opens the link, and Update then drives it from Connecting through
 * Binding to Bound. Payloads and relay notices pass through OnLinkEvent, which queues events for
 * Poll, so incoming traffic waits until Update is called. phase_ follows the link while state_ is
 * what the caller sees, and they can differ: state_ is already Stopped while a link is still in
 * Closing.
 */
#include "net/relay/RelayTransport.h"

#include <algorithm>
#include <stdexcept>

#include "services/protocol/RelayWire.h"

namespace ta::net {
namespace wire = ta::services::relay;

namespace {

// A value without a case falls through to the last return, so the log line in Fail gets some text
// for it.
const char* RefusalText(wire::RefuseReason reason) {
    switch (reason) {
        case wire::RefuseReason::Full:
            return "the allocation is full";
        case wire::RefuseReason::AlreadyBound:
            return "this allocation grant is already bound by another connection";
        case wire::RefuseReason::HostNotConnected:
            return "the host has not bound to the relay yet";
    }
    return "unknown reason";
}

void CheckConnectionData(const std::vector<std::uint8_t>& data, const char* what) {
    if (data.empty() || data.size() > wire::kMaxConnectionDataSize)
        throw std::invalid_argument(std::string("RelayTransport: ") + what + " must be 1 to " +
                                    std::to_string(wire::kMaxConnectionDataSize) + " bytes, not " +
                                    std::to_string(data.size()));
}

// What this participant's bind (and hello) carries.
template <class Endpoint>
wire::BindRequest BindRequestOf(const Endpoint& endpoint) {
    wire::BindRequest request;
    // Copies a fixed number of bytes without looking at the vector's size, so it relies on SetUp
    // having refused an id of another length.
    std::copy_n(endpoint.allocationIdBytes.begin(), wire::kAllocationIdSize, request.allocationId.begin());
    request.connectionData = endpoint.connectionData;
    request.hostConnectionData = endpoint.hostConnectionData;
    return request;
}

// The link carries a single connection, the one to the relay. Its packet limit is raised by the
// data header, so a payload of exactly maxPacketBytes, which Send accepts, still fits once
// EncodeData has wrapped it.
EnetConfig LinkConfig(const RelayTransportConfig& c) {
    return {.maxClients = 1,
            .timeout = c.timeout,
            .shutdownTimeout = c.shutdownTimeout,
            .maxPacketBytes = c.maxPacketBytes + wire::kDataHeaderSize,
            .log = c.log};
}

}  // namespace

// link_ is built from config_, not from the moved-from parameter. This depends on config_ being
// declared before link_ in the class, since members are initialised in declaration order.
RelayTransport::RelayTransport(RelayTransportConfig config)
    : config_(std::move(config)), link_(LinkConfig(config_)) {}

RelayTransport::~RelayTransport() = default;

void RelayTransport::Log(TransportLogLevel level, std::string_view text) const {
    if (config_.log) config_.log(level, text);
}

void RelayTransport::SetHostRelayData(std::string address, std::uint16_t port,
                                      std::vector<std::uint8_t> allocationIdBytes,
                                      std::vector<std::uint8_t> key, std::vector<std::uint8_t> connectionData,
                                      bool isSecure) {
    SetUp(RelayRole::Host,
          {std::move(address),
           port,
           std::move(allocationIdBytes),
           std::move(key),
           std::move(connectionData),
           {}},
          isSecure);
}

void RelayTransport::SetClientRelayData(std::string address, std::uint16_t port,
                                        std::vector<std::uint8_t> allocationIdBytes,
                                        std::vector<std::uint8_t> key,
                                        std::vector<std::uint8_t> connectionData,
                                        std::vector<std::uint8_t> hostConnectionData, bool isSecure) {
    SetUp(RelayRole::Client,
          {std::move(address), port, std::move(allocationIdBytes), std::move(key), std::move(connectionData),
           std::move(hostConnectionData)},
          isSecure);
}

void RelayTransport::SetUp(RelayRole role, Endpoint endpoint, bool isSecure) {
    if (isSecure)
        throw std::invalid_argument(
            "RelayTransport: secure relay connections are not supported; the relay offers no encryption, so "
            "set "
            "up the relay with secure = false");
    if (endpoint.allocationIdBytes.size() != wire::kAllocationIdSize)
        throw std::invalid_argument("RelayTransport: allocation id bytes must be " +
                                    std::to_string(wire::kAllocationIdSize) + " bytes, not " +
                                    std::to_string(endpoint.allocationIdBytes.size()));
    if (endpoint.key.empty()) throw std::invalid_argument("RelayTransport: the allocation key is empty");
    CheckConnectionData(endpoint.connectionData, "connection data");
    // A host passes an empty list here, so checking it for both roles would refuse every host
    // set-up.
    if (role == RelayRole::Client)
        CheckConnectionData(endpoint.hostConnectionData, "the host's connection data");
    // Stored after the last check, so a throw above leaves role_ and endpoint_ as they were.
    role_ = role;
    endpoint_ = std::move(endpoint);
}

bool RelayTransport::StartServer() {
    return Start(RelayRole::Host, TransportState::Listening);
}
bool RelayTransport::StartClient() {
    return Start(RelayRole::Client, TransportState::Connecting);
}

bool RelayTransport::Start(RelayRole role, TransportState startState) {
    // role_ is None until a set-up succeeds, which matches neither start call, so endpoint_ is
    // filled in by the time it is used below.
    if (role_ != role) {
        Log(TransportLogLevel::Error, role == RelayRole::Host
                                          ? "relay: StartServer needs SetHostRelayData first"
                                          : "relay: StartClient needs SetClientRelayData first");
        return false;
    }
    if (state_ != TransportState::Stopped) {
        Log(TransportLogLevel::Error, "relay: cannot start, the transport is running");
        return false;
    }
    if (link_.State() != TransportState::Stopped) link_.Shutdown();  // the last connection still winding down
    link_.SetEndpoint(endpoint_.address, endpoint_.port);
    // The relay gives a connection slot only to a source whose hello shows it holds a grant.
    link_.SetConnectPreamble(wire::EncodeHello(BindRequestOf(endpoint_), endpoint_.key));
    // Returns before the resets below: after a failed start state_ is still Stopped, and unread
    // events of the previous run can still be polled.
    if (!link_.StartClient()) return false;
    events_.clear();
    clients_.clear();
    closingLocally_ = false;
    // The time allowed for repeated binds counts from here, not from the first refusal.
    startedAt_ = std::chrono::steady_clock::now();
    rebindAt_.reset();
    phase_ = Phase::Connecting;
    state_ = startState;
    return true;
}

void RelayTransport::Update(double now) {
    if (phase_ == Phase::Idle) return;
    // A refused bind waits here for its next try. The phase stays Binding meanwhile, and SendBind
    // clears rebindAt_, so one refusal leads to one new bind and not one per Update.
    if (phase_ == Phase::Binding && rebindAt_ && std::chrono::steady_clock::now() >= *rebindAt_) SendBind();
    link_.Update(now);
    // The phase is tested again on each pass because handling an event can end the connection;
    // once it is Idle, the link is not polled further.
    while (phase_ != Phase::Idle) {
        auto e = link_.Poll();
        if (!e) break;
        OnLinkEvent(std::move(*e));
    }
}

std::optional<TransportEvent> RelayTransport::Poll() {
    if (events_.empty()) return std::nullopt;
    TransportEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
}

void RelayTransport::OnLinkEvent(TransportEvent event) {
    // The caller has already been told the outcome, so late data and notices are dropped. The
    // link's own Disconnected is still needed, as it takes the phase to Idle and lets Update stop
    // pumping.
    if (phase_ == Phase::Closing) {
        if (event.type == TransportEventType::Disconnected) phase_ = Phase::Idle;
        return;
    }
    switch (event.type) {
        case TransportEventType::Connected:
            if (phase_ == Phase::Connecting) SendBind();
            break;
        case TransportEventType::Data:
            // Payloads are taken from whichever channel they came on, and that channel is passed
            // on to the event. Notices count on the reliable ordered channel alone; other messages
            // elsewhere are ignored.
            if (wire::PeekType(event.data) == wire::MessageType::Data)
                OnData(event.channel, event.data);
            else if (event.channel == Channel::ReliableOrdered)
                OnControl(event.data);
            break;
        case TransportEventType::Disconnected:
            OnLinkLost(event.reason);
            break;
    }
}

void RelayTransport::SendBind() {
    const auto bind = wire::EncodeBind(BindRequestOf(endpoint_), endpoint_.key);
    link_.Send(kServerPeer, Channel::ReliableOrdered, bind);
    // Flushed at once, because a repeated bind is sent from Update and the first one from inside
    // its polling loop.
    link_.Flush();
    phase_ = Phase::Binding;
    rebindAt_.reset();
}

void RelayTransport::OnControl(std::span<const std::uint8_t> message) {
    const auto notice = wire::DecodeControl(message);
    if (!notice) {
        Log(TransportLogLevel::Warning, "relay: dropped a malformed notice from the relay");
        return;
    }
    const bool host = role_ == RelayRole::Host;
    switch (notice->type) {
        case wire::MessageType::BindAccepted:
            // An acceptance outside Binding is ignored, so a duplicate cannot queue a second
            // Connected for the client.
            if (phase_ != Phase::Binding) return;
            phase_ = Phase::Bound;
            if (host) {
                Log(TransportLogLevel::Info, "relay: bound as host");
            } else {
                state_ = TransportState::Connected;
                events_.push_back(TransportEvent::Connected(kServerPeer));
            }
            return;
        case wire::MessageType::BindRefused: {
            if (phase_ != Phase::Binding) return;
            // Joining just as the host starts: its own bind may still be on its way.
            constexpr auto kRebindDelay = std::chrono::milliseconds(50);
            const auto now = std::chrono::steady_clock::now();
            // Another try is planned only if it would fall inside the timeout. With 5.0 seconds, a
            // refusal at 4.90 s is retried at 4.95 s, while one at 4.96 s would be retried at 5.01
            // s and so fails now. Other refusal reasons fail straight away.
            if (notice->reason == wire::RefuseReason::HostNotConnected &&
                now + kRebindDelay - startedAt_ < std::chrono::duration<double>(config_.timeout)) {
                rebindAt_ = now + kRebindDelay;
                return;
            }
            Fail(std::string("the relay refused the bind: ") + RefusalText(notice->reason));
            return;
        }
        case wire::MessageType::ClientJoined:
            // insert reports whether the id was new, so a repeated notice gives no second
            // Connected. The host's own id is not taken as a client.
            if (host && phase_ == Phase::Bound && notice->clientId != wire::kHostClientId &&
                clients_.insert(notice->clientId).second)
                events_.push_back(TransportEvent::Connected(notice->clientId));
            return;
        case wire::MessageType::ClientLeft:
            if (!host) return;
            // The erase doubles as the test for whether the caller still counts this client as
            // present. After DisconnectPeer(2), a notice that client 2 left erases nothing and
            // queues nothing.
            if (clients_.erase(notice->clientId) > 0)
                events_.push_back(
                    TransportEvent::Disconnected(notice->clientId, DisconnectReason::RemoteClosed));
            return;
        case wire::MessageType::HostLeft:
            if (host || phase_ != Phase::Bound) return;
            // Queued before the link closes, since CloseLink enters Closing, where the link's own
            // Disconnected is no longer turned into an event.
            events_.push_back(TransportEvent::Disconnected(kServerPeer, DisconnectReason::RemoteClosed));
            CloseLink();
            return;
        default:
            return;
    }
}

void RelayTransport::OnData(Channel channel, std::span<const std::uint8_t> message) {
    if (phase_ != Phase::Bound) return;
    const auto data = wire::DecodeData(message);
    if (!data) return;
    if (role_ == RelayRole::Host) {
        // A client DisconnectPeer dropped, or unreliable traffic that overtook its arrival notice.
        if (!clients_.contains(data->peerId)) return;
    } else if (data->peerId != wire::kHostClientId) {
        return;
    }
    // A host sees the sending client's id. A client sees kServerPeer, the same id it passes to
    // Send, in place of the id the relay uses for the host.
    const PeerId from = role_ == RelayRole::Host ? data->peerId : kServerPeer;
    events_.push_back(TransportEvent::Data(from, channel, {data->payload.begin(), data->payload.end()}));
}

void RelayTransport::OnLinkLost(DisconnectReason reason) {
    const bool host = role_ == RelayRole::Host;
    // The link ended before the bind was accepted. A client is told through an event, with the
    // reason depending on who ended it; a host has no clients yet, so it learns this from the log
    // and from state_.
    if (phase_ != Phase::Bound) {
        if (closingLocally_) {
            if (!host)
                events_.push_back(TransportEvent::Disconnected(kServerPeer, DisconnectReason::LocalRequest));
        } else {
            const std::string where = endpoint_.address + ":" + std::to_string(endpoint_.port);
            Log(TransportLogLevel::Error,
                phase_ == Phase::Connecting
                    ? "relay: the relay at " + where +
                          " did not take the connection (it cannot be reached, or the allocation is unknown, "
                          "expired or forged)"
                    : "relay: the relay at " + where +
                          " closed the connection without accepting the bind (an unknown, expired or forged "
                          "allocation)");
            if (!host)
                events_.push_back(TransportEvent::Disconnected(kServerPeer, DisconnectReason::ConnectFailed));
        }
    } else {
        const DisconnectReason why = closingLocally_ ? DisconnectReason::LocalRequest : reason;
        if (host) {
            if (!closingLocally_) Log(TransportLogLevel::Error, "relay: lost the connection to the relay");
            // Each client is reported gone along with the link. Reasons other than a local request
            // become Timeout, because it was the relay that was lost and not a client that closed.
            EndAll(why == DisconnectReason::LocalRequest ? why : DisconnectReason::Timeout);
        } else {
            events_.push_back(TransportEvent::Disconnected(kServerPeer, why));
        }
    }
    phase_ = Phase::Idle;
    state_ = TransportState::Stopped;
}

// Gives up on a bind. The client gets ConnectFailed, while a host gets just the log line and the
// Stopped state.
void RelayTransport::Fail(const std::string& why) {
    Log(TransportLogLevel::Error, "relay: " + why);
    if (role_ == RelayRole::Client)
        events_.push_back(TransportEvent::Disconnected(kServerPeer, DisconnectReason::ConnectFailed));
    CloseLink();
}

// Starts the disconnect and returns. The caller sees Stopped at once, while Update keeps pumping
// the link until it reports Disconnected. A Start before then shuts the link down first.
void RelayTransport::CloseLink() {
    link_.DisconnectPeer(kServerPeer);
    phase_ = Phase::Closing;
    state_ = TransportState::Stopped;
}

void RelayTransport::EndAll(DisconnectReason reason) {
    // clients_ is a set, so the events come out in ascending id order.
    for (PeerId id : clients_) events_.push_back(TransportEvent::Disconnected(id, reason));
    clients_.clear();
}

SendResult RelayTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    // A client that is still Connecting gets NotRunning. A host is Listening from the start, but
    // before the bind is accepted clients_ is empty, so its sends return UnknownPeer.
    if (state_ != TransportState::Listening && state_ != TransportState::Connected)
        return SendResult::NotRunning;
    const bool host = role_ == RelayRole::Host;
    if (host ? !clients_.contains(peer) : peer != kServerPeer) return SendResult::UnknownPeer;
    // Measures the payload without the relay header, which LinkConfig has made room for.
    if (bytes.size() > config_.maxPacketBytes) return SendResult::TooLarge;
    // The link has one peer, the relay, so the real destination travels inside the message.
    const auto message = wire::EncodeData(host ? peer : wire::kHostClientId, bytes);
    return link_.Send(kServerPeer, channel, message);
}

void RelayTransport::DisconnectPeer(PeerId peer) {
    if (state_ == TransportState::Stopped) return;
    if (role_ == RelayRole::Host) {
        // Erased first: from here Send refuses this id and OnData drops what still arrives from
        // it. An unknown id, or a second call, does nothing.
        if (clients_.erase(peer) == 0) return;
        // On the reliable channel, behind whatever went to that client before (the framework's
        // goodbye): the relay passes that on, then cuts the client off.
        link_.Send(kServerPeer, Channel::ReliableOrdered, wire::EncodeDropClient(peer));
        events_.push_back(TransportEvent::Disconnected(peer, DisconnectReason::LocalRequest));
        return;
    }
    if (peer != kServerPeer || closingLocally_) return;
    // Marks the coming link loss as wanted, so OnLinkLost reports LocalRequest. The Disconnected
    // event is queued there, not here, and the flag keeps a second call from repeating the
    // request.
    closingLocally_ = true;
    link_.DisconnectPeer(kServerPeer);
}

// Drops unread events and reports no peer as disconnected. role_ and endpoint_ are kept, so the
// same role can start again without a new set-up.
void RelayTransport::Shutdown() {
    link_.Shutdown();
    events_.clear();
    clients_.clear();
    closingLocally_ = false;
    phase_ = Phase::Idle;
    state_ = TransportState::Stopped;
}

std::optional<double> RelayTransport::RoundTripTime(PeerId peer) const {
    // A host gets the same figure for each client it knows, and nothing for an id it does not
    // know.
    const bool known = role_ == RelayRole::Host ? clients_.contains(peer)
                                                : state_ == TransportState::Connected && peer == kServerPeer;
    return known ? link_.RoundTripTime(kServerPeer) : std::nullopt;
}

}  // namespace ta::net
