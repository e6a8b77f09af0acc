/*
 * Answers overlap queries in two stages: Box2D's broad phase gathers fixtures whose bounds touch
 * the query, then an exact shape test drops the misses. Both stages sit in a lambda that Collect
 * runs once the world is up to date, before it filters by layer and sorts. The single forms run
 * the full query and take its first result.
 */
#include <box2d/box2d.h>
#include <algorithm>

#include "engine/core/App.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace ta {

namespace {
class FixtureCollector final : public b2QueryCallback {
public:
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* fixture) override {
        found.push_back(fixture);
        // Returning false would end the query at the first fixture.
        return true;
    }
};
}  // namespace

// The query sees what the next step would: pending colliders placed, moves made by code applied.
template <class Query>
std::vector<Collider2D*> PhysicsWorld::Collect(Query&& query, int layerMask) {
    Flush();
    SyncPoses();
    std::vector<Collider2D*> out;
    for (b2Fixture* f : query()) {
        auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
        // layer_ is kept within 0..31, so the shift is valid. A mask of 5 has bits 0 and 2 set and
        // keeps layers 0 and 2.
        if ((static_cast<unsigned>(layerMask) >> c->layer_) & 1u) out.push_back(c);
    }
    // The broad phase reports in tree order, which says nothing about creation order.
    std::sort(out.begin(), out.end(),
              [](const Collider2D* x, const Collider2D* y) { return x->serial_ < y->serial_; });
    return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, int layerMask) {
    return Collect(
        [&] {
            b2Vec2 p = physics::ToB2(point);
            FixtureCollector collector;
            world_->QueryAABB(&collector, b2AABB{p, p});
            // Broad-phase bounds are larger than the shapes, so a hit there is only a candidate.
            std::erase_if(collector.found, [&](b2Fixture* f) { return !f->TestPoint(p); });
            return collector.found;
        },
        layerMask);
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vector2 point, Vector2 size, float angle,
                                                     int layerMask) {
    return Collect(
        [&] {
            b2PolygonShape box;
            // SetAsBox takes half extents. The lower limit keeps a zero-sized box from becoming a
            // degenerate polygon, and negative sizes count as positive.
            box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, b2_linearSlop),
                         std::max(std::fabs(size.y) * 0.5f, b2_linearSlop));
            box.m_radius = 0;  // no contact skin on the query's side
            b2Transform where(physics::ToB2(point), b2Rot(angle * Mathf::Deg2Rad));
            b2AABB bounds;
            box.ComputeAABB(&bounds, where, 0);
            FixtureCollector collector;
            world_->QueryAABB(&collector, bounds);
            std::erase_if(collector.found, [&](b2Fixture* f) {
                return !b2TestOverlap(f->GetShape(), 0, &box, 0, f->GetBody()->GetTransform(), where);
            });
            return collector.found;
        },
        layerMask);
}

Collider2D* PhysicsWorld::OverlapPoint(Vector2 point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

Collider2D* PhysicsWorld::OverlapBox(Vector2 point, Vector2 size, float angle, int layerMask) {
    auto all = OverlapBoxAll(point, size, angle, layerMask);
    return all.empty() ? nullptr : all.front();
}

}  // namespace ta
