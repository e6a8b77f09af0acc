#pragma once
#include <gtest/gtest.h>

#include "tests/net/support/NetWorld.h"

namespace ta::net::test {

// A host with two clients joined.
struct Joined : ::testing::Test {
    NetWorld w;
    void SetUp() override {
        ASSERT_TRUE(w.StartHost());
        ASSERT_TRUE(w.JoinAll());
        w.Step(0.1);
    }
};

}  // namespace ta::net::test
