#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "net/transport/PacketBytes.h"

namespace ta::net {
namespace {

// A transport's packet is let go exactly once, by whichever PacketBytes holds it last; a copy
// holds bytes of its own.
TEST(PacketBytes, ABorrowedPacketIsReleasedOnceWhereverItMovesAndACopyOwnsItsBytes) {
    std::vector<std::uint8_t> buffer = {7, 1, 2, 3};
    int released = 0;
    const auto release = [](void* owner) { ++*static_cast<int*>(owner); };
    {
        PacketBytes a(buffer, release, &released);
        PacketBytes b(std::move(a));
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(b.data(), buffer.data()) << "not copied";
        PacketBytes c;
        c = std::move(b);
        const PacketBytes copy = c;
        EXPECT_NE(copy.data(), buffer.data());
        EXPECT_EQ(std::vector<std::uint8_t>(copy.begin(), copy.end()), buffer);
        c = PacketBytes(std::vector<std::uint8_t>{9});
        EXPECT_EQ(released, 1) << "let go when replaced";
        EXPECT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0], 9);
    }
    EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace ta::net
