/*
 * Owns a hub, the transports added to it and a shared time that tests step by hand; a step updates
 * each node and then drains its events into its own log.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/transport/LoopbackTransport.h"
#include "tests/net/transport/EventLog.h"

namespace ta::net::test {

// Several transports on one hub, stepped together on one virtual clock, as the Apps of a
// host and its clients are.
class LoopbackFixture : public ::testing::Test {
protected:
    struct Node {
        std::unique_ptr<LoopbackTransport> transport;
        EventLog log;
        ITransport* operator->() { return transport.get(); }
    };

    // Nodes are held by pointer, so the returned reference survives later calls that grow the
    // vector.
    Node& Add(LoopbackConfig config = {}) {
        auto node = std::make_unique<Node>();
        node->transport = std::make_unique<LoopbackTransport>(hub, std::move(config));
        nodes.push_back(std::move(node));
        return *nodes.back();
    }

    void StepTo(double t) {
        now = t;
        for (auto& n : nodes) {
            n->transport->Update(now);
            n->log.Drain(*n->transport);
        }
    }
    void Step(double dt = 1.0 / 60) { StepTo(now + dt); }
    void StepFor(double seconds, double dt = 1.0 / 60) {
        // Only whole steps are taken, so the end can be overshot: StepFor(0.04) from 0 takes three
        // steps of 1/60 and stops at 0.05.
        const double end = now + seconds;
        while (now < end) Step(dt);
    }

    std::shared_ptr<LoopbackHub> hub = std::make_shared<LoopbackHub>();
    std::vector<std::unique_ptr<Node>> nodes;
    double now = 0;
};

}  // namespace ta::net::test
