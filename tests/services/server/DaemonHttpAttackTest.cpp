// The REST front under the attacks it must shrug off, against the real executable: slow and idle
// connections, a crowd from one address, smuggling-shaped headers, a flood of sign-ins, too many
// lobbies and names that hide what they show.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ApiClient.h"
#include "DaemonProcess.h"
#include "RawSocket.h"

namespace ta::services::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// An honest request must be answered within this while the attack runs (an unloaded one takes ~1 ms).
constexpr auto kHonestBound = 1000ms;

std::string Loopback(int n) {
    return "127.0.0." + std::to_string(n);
}

void ExpectError(const std::string& answer, int status, const std::string& kind) {
    EXPECT_EQ(StatusOf(answer), status) << answer;
    EXPECT_NE(answer.find("\"error\":\"" + kind + "\""), std::string::npos) << answer;
}

TEST(DaemonUnderAttack, SlowClientsHoldSocketsNotWorkersAndMeetTheWholeRequestDeadline) {
    DaemonProcess daemon({"--http-threads", "4", "--request-timeout", "1.5"});
    // Twelve times as many slow connections as workers, from three addresses, each sending a
    // byte of an endless head every 100 ms: no single read ever waits long.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 48; ++i) {
        slow.push_back(std::make_unique<RawConnection>(Loopback(2 + i % 3), daemon.HttpPort()));
        ASSERT_TRUE(slow.back()->Connected());
        slow.back()->Send("GET /generate_204 HTTP/1.1\r\nHost: x\r\nX-Slow: ");
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (auto& c : slow) c->Send("a");
            std::this_thread::sleep_for(100ms);
        }
    });

    ApiClient api("127.0.0.1", daemon.HttpPort());
    for (int i = 0; i < 20; ++i) {
        const auto t0 = SteadyClock::now();
        const int status = i % 2 == 0 ? api.Call("GET", "/generate_204").status
                                      : api.Call("POST", "/v1/auth/anonymous").status;
        const auto took = SteadyClock::now() - t0;
        EXPECT_EQ(status, i % 2 == 0 ? 204 : 200);
        EXPECT_LT(took, kHonestBound) << "request " << i << " waited behind the slow clients";
    }

    // Each slow request is cut off at its deadline, though bytes kept coming.
    int timedOut = 0;
    for (auto& c : slow) timedOut += StatusOf(c->ReadUntilClosed(3000ms)) == 408 ? 1 : 0;
    stop = true;
    trickle.join();
    EXPECT_EQ(timedOut, 48);
}

// The bytes of a request may come one per packet, as fast as the attacker likes: what each read
// costs the front must not grow with what the connection has sent before.
TEST(DaemonUnderAttack, BigRequestsTricklingInAByteAtATimeDoNotStarveTheFront) {
    DaemonProcess daemon;
    const std::string head = "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\n" + [] {
        std::string lines;
        for (int i = 0; i < 12'000; ++i) lines += "a:b\r\n";
        return lines;
    }();
    // Four addresses at their cap: half with a 60 kB head whose body trickles in, half with a head
    // that trickles on without an end.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 256; ++i) {
        slow.push_back(std::make_unique<RawConnection>(Loopback(2 + i % 4), daemon.HttpPort()));
        slow.back()->Send(i % 2 == 0 ? head + "Content-Length: 16000\r\n\r\n" : head + "X-Slow: ");
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> trickle;
    for (int t = 0; t < 2; ++t)
        trickle.emplace_back([&, t] {
            while (!stop)
                for (std::size_t i = t; i < slow.size() && !stop; i += 2) slow[i]->Send("a");
        });

    // The bound: 200 ms each (an unloaded request takes ~1 ms, ~4 ms beside these trickles in a debug
    // build; framing each connection's bytes again from its first at every read made it ~400 ms).
    ApiClient api("127.0.0.1", daemon.HttpPort());
    EXPECT_EQ(api.Call("GET", "/generate_204").status, 204);  // once the heads sent above are taken
    for (int i = 0; i < 10; ++i) {
        const auto t0 = SteadyClock::now();
        EXPECT_EQ(api.Call("GET", "/generate_204").status, 204);
        EXPECT_LT(SteadyClock::now() - t0, 200ms) << "request " << i << " waited behind the trickles";
        std::this_thread::sleep_for(50ms);
    }
    stop = true;
    for (auto& t : trickle) t.join();
}

TEST(DaemonUnderAttack, AnAddressAtItsCapLosesItsLongestIdleConnectionFirstThenIsRefused) {
    DaemonProcess daemon({"--http-connections-per-address", "4"});
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawConnection>(Loopback(2), daemon.HttpPort()));
        std::this_thread::sleep_for(20ms);  // so that their idle times differ
    }
    RawConnection fifth(Loopback(2), daemon.HttpPort());
    fifth.Send("GET /generate_204 HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusOf(fifth.ReadUntilClosed(300ms)), 204) << "served once an idle one made room";
    EXPECT_TRUE(idle[0]->ClosedByServer(1000ms)) << "the longest idle went first";
    EXPECT_FALSE(idle[1]->ClosedByServer(100ms));

    // Every connection of the address busy with a request: the next one is refused.
    for (int i = 1; i < 4; ++i) idle[i]->Send("GET /generate_204 HTTP/1.1\r\n");
    fifth.Send("GET /generate_204 HTTP/1.1\r\n");
    RawConnection sixth(Loopback(2), daemon.HttpPort());
    ExpectError(sixth.ReadUntilClosed(1000ms), 503, "busy");

    ApiClient api("127.0.0.1", daemon.HttpPort());
    EXPECT_EQ(api.Call("GET", "/generate_204").status, 204) << "another address is not held up";
}

TEST(DaemonUnderAttack, AtTheOverallCapIdleConnectionsAreClosedToServeANewOne) {
    DaemonProcess daemon({"--http-connections", "6"});
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<RawConnection>(Loopback(2 + i), daemon.HttpPort()));
        std::this_thread::sleep_for(20ms);
    }
    ApiClient api("127.0.0.1", daemon.HttpPort());
    EXPECT_EQ(api.Call("GET", "/generate_204").status, 204);
    EXPECT_TRUE(idle[0]->ClosedByServer(1000ms));
}

TEST(DaemonUnderAttack, HeaderValuesWithControlBytesAndDuplicateContentLengthsAreRefused) {
    DaemonProcess daemon;
    ApiClient api("127.0.0.1", daemon.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    const auto send = [&](const std::string& request) {
        RawConnection c(Loopback(1), daemon.HttpPort());
        c.Send(request);
        return c.ReadUntilClosed(1000ms);
    };
    const std::string me = "GET /v1/players/me HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    EXPECT_EQ(StatusOf(send(me + "Authorization: Bearer " + token + "\r\n\r\n")), 200);
    ExpectError(send(me + "Authorization: Bearer " + token + std::string("\0junk", 5) + "\r\n\r\n"), 400,
                "bad_request");
    ExpectError(send(me + "Authorization: Bearer " + token + "\x01\r\n\r\n"), 400, "bad_request");
    ExpectError(send(me + "X-Note: a\rb\r\nAuthorization: Bearer " + token + "\r\n\r\n"), 400, "bad_request");

    const std::string signIn = "POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\n";
    ExpectError(send(signIn + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n"), 400, "bad_request");
    ExpectError(send(signIn + "Content-Length: 2\r\ncontent-length: 0\r\n\r\n{}"), 400, "bad_request");
    EXPECT_EQ(StatusOf(send(signIn + "Content-Length: 2\r\n\r\n{}")), 200);
}

TEST(DaemonUnderAttack, SignInsFromEveryAddressTogetherMeetOneBound) {
    DaemonProcess daemon({"--signin-rate", "1", "--signin-burst", "5"});
    int accepted = 0, refused = 0;
    for (int i = 0; i < 12; ++i) {
        RawConnection c(Loopback(2 + i), daemon.HttpPort());
        c.Send("POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const std::string answer = c.ReadUntilClosed(1000ms);
        if (StatusOf(answer) == 200) ++accepted;
        if (StatusOf(answer) == 429) {
            ++refused;
            EXPECT_NE(answer.find("Retry-After: "), std::string::npos);
        }
    }
    EXPECT_GE(accepted, 5);
    EXPECT_LE(accepted, 6) << "at most one token refilled while the test ran";
    EXPECT_EQ(accepted + refused, 12);
}

TEST(DaemonUnderAttack, AHostGetsTwoLiveLobbiesAndNamesCannotHideWhatTheyShow) {
    DaemonProcess daemon;
    ApiClient api("127.0.0.1", daemon.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    const auto lobby = [&](const std::string& name) {
        return api.Call("POST", "/v1/lobbies", ToJson(LobbyCreateRequest{name, 4, false}), token);
    };
    EXPECT_EQ(lobby("AAAAAA").status, 200);
    EXPECT_EQ(lobby("BBBBBB").status, 200);
    const HttpAnswer third = lobby("CCCCCC");
    EXPECT_EQ(third.status, 409);
    EXPECT_EQ(FromJson<ErrorAnswer>(third.body).error, "too_many_lobbies");

    for (const std::string name : {"Ta\xE2\x80\x8Bnk", "Tank\xE2\x80\xAEknaT"}) {
        const HttpAnswer renamed = api.Call("PUT", "/v1/players/me/name", ToJson(NameRequest{name}), token);
        EXPECT_EQ(renamed.status, 400) << renamed.body;
        EXPECT_EQ(FromJson<ErrorAnswer>(renamed.body).error, "bad_request");
    }
    EXPECT_EQ(lobby("Friday\xE2\x80\xAEnight").status, 400);
}

}  // namespace
}  // namespace ta::services::test
