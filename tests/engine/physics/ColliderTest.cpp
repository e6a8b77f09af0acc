/*
 * Checks which collider the physics world finds at a place once objects have been moved, turned,
 * resized, or given and stripped of a body. Each test builds its own app, places boxes, changes
 * transforms or drives a body for some steps, and then queries the world by point or box. A body
 * driven at 5 units/s covers 0.1 units in a 0.02 s step, which gives the expected coordinates.
 * Queries made right after a transform change, with no step between, must already see the new
 * pose.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsScene.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using namespace test;

// Gives an empty string when nothing is hit, so a miss is asserted the same way as a hit. The name
// comes from the collider's own object, so a child answers for itself and not for the body that
// carries it.
std::string NameAt(PhysicsWorld& world, Vector2 p) {
    Collider2D* c = world.OverlapPoint(p);
    return c ? c->gameObject().name : "";
}

// A turret: a collider on a grandchild of the tank's body, turned by code through its pivot.
TEST(Colliders, ColliderOnAChildMovesWithTheChildAndWithTheBody) {
    auto app = MakeApp();
    PhysicsWorld& world = app->Get<PhysicsWorld>();
    GameObject& tank = MakeBody(*app, {.name = "Tank"});
    GameObject& pivot = app->CreateGameObject("Pivot", &tank.transform());
    GameObject& barrel = MakeWall(*app, "Barrel", {2, 0}, {0.4f, 0.4f}, false, &pivot.transform());
    EXPECT_EQ(barrel.GetComponent<BoxCollider2D>()->attachedRigidbody(), &BodyOf(tank));
    EXPECT_EQ(NameAt(world, {2, 0}), "Barrel");

    // The barrel sits 2 units from the pivot, so a quarter turn swings it from (2, 0) to (0, 2).
    pivot.transform().Rotate(0, 0, 90);
    EXPECT_EQ(NameAt(world, {0, 2}), "Barrel");
    EXPECT_EQ(NameAt(world, {2, 0}), "");

    Drive(tank, {5, 0});
    Steps(*app, 10);
    EXPECT_EQ(NameAt(world, {1, 2}), "Barrel") << "carried by the body";

    // At (1, 2) a height of 2 spans y from 1 to 3, which takes in 2.9. Halving the scale below
    // leaves 1.5 to 2.5, so 2.9 falls outside while 2.4 stays inside.
    barrel.GetComponent<BoxCollider2D>()->SetSize({2, 2});
    EXPECT_EQ(NameAt(world, {1, 2.9f}), "Barrel");
    barrel.transform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(NameAt(world, {1, 2.9f}), "");
    EXPECT_EQ(NameAt(world, {1, 2.4f}), "Barrel");
}

// A body added after its colliders takes them over; without it they are static where they were left.
TEST(Colliders, BodyAddedLaterTakesItsCollidersAndRemovedLeavesThemStatic) {
    auto app = MakeApp();
    PhysicsWorld& world = app->Get<PhysicsWorld>();
    GameObject& crate = MakeWall(*app, "Crate", {0, 0}, {1, 1});
    MakeWall(*app, "Lid", {0, 1}, {1, 0.2f}, false, &crate.transform());
    auto& box = *crate.GetComponent<BoxCollider2D>();
    EXPECT_EQ(box.attachedRigidbody(), nullptr);

    auto& rb = crate.AddComponent<Rigidbody2D>();
    rb.SetGravityScale(0);
    EXPECT_EQ(box.attachedRigidbody(), &rb);
    EXPECT_EQ(app->Find("Lid")->GetComponent<BoxCollider2D>()->attachedRigidbody(), &rb);
    Drive(crate, {5, 0});
    Steps(*app, 10);
    EXPECT_EQ(NameAt(world, {1, 0}), "Crate");
    EXPECT_EQ(NameAt(world, {1, 1}), "Lid");

    // Ten more driven steps would carry the crate on to x = 2, where its left edge at 1.5 misses
    // the point (1, 0). Finding it there shows that the colliders stayed where the body left them.
    Destroy(*crate.GetComponent<Driver>());
    Destroy(rb);
    Steps(*app, 10);
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    EXPECT_EQ(NameAt(world, {1, 0}), "Crate");
    EXPECT_EQ(NameAt(world, {1, 1}), "Lid");
    EXPECT_EQ(NameAt(world, {0, 0}), "");
}

// Barriers are placed by code: a collider without a body follows its transform, scale included.
TEST(Colliders, StaticColliderFollowsItsTransform) {
    auto app = MakeApp();
    PhysicsWorld& world = app->Get<PhysicsWorld>();
    GameObject& barrier = MakeWall(*app, "Barrier", {0, 0}, {4, 0.5f});
    barrier.transform().SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 0, 90));
    EXPECT_EQ(NameAt(world, {5, 1.5f}), "Barrier");
    // Unturned, the 4-wide barrier would reach from x = 3 to 7 and cover this point; upright it
    // covers only 4.75 to 5.25.
    EXPECT_EQ(NameAt(world, {6.5f, 0}), "");
    barrier.transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(NameAt(world, {5, 3.5f}), "Barrier");

    GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {2, 0}});
    Drive(tank, {5, 0});
    Steps(*app, 30);
    EXPECT_EQ(ProbeOf(tank).Count("CollisionEnter"), 1);
    // Scale 2 makes the upright barrier 1 thick, so its near face is at 4.5 and a tank of half
    // width 0.5 stops at 4. Unhindered, 30 steps would have taken it from 2 to 5.
    EXPECT_NEAR(BodyOf(tank).position().x, 5 - 0.5f - 0.5f, 0.02f);
}

TEST(Colliders, QueriesFindCollidersByPlaceAndLayer) {
    auto app = MakeApp();
    PhysicsWorld& world = app->Get<PhysicsWorld>();
    MakeWall(*app, "A", {0, 0}, {1, 1});
    app->Find("A")->layer = 0;
    GameObject& b = MakeWall(*app, "B", {0, 0}, {2, 2}, true);
    b.layer = 8;
    GameObject& c = MakeBody(*app, {.name = "C", .position = {4, 0}});
    c.layer = 9;
    struct Case {
        const char* name;
        Vector2 point, size;  // a zero size asks for a point
        float angle;
        int mask;
        std::vector<std::string> expected;
    };
    const int all = kAllLayers;
    // The box centred on (2, 0) spans x from -0.5 to 4.5 and meets all three. Turned by 90 degrees
    // it spans only 1.5 to 2.5, between B's edge at 1 and C's at 3.5.
    const Case cases[] = {
        {"point on both", {0, 0}, {}, 0, all, {"A", "B"}},
        {"point, trigger layer only", {0, 0}, {}, 0, 1 << 8, {"B"}},
        {"point on nothing", {2, 0}, {}, 0, all, {}},
        {"wide box", {2, 0}, {5, 1}, 0, all, {"A", "B", "C"}},
        {"wide box turned upright", {2, 0}, {5, 1}, 90, all, {}},
        {"wide box without layer 0", {2, 0}, {5, 1}, 0, all & ~1, {"B", "C"}},
    };
    for (const Case& k : cases) {
        std::vector<Collider2D*> found = k.size == Vector2::zero()
                                             ? world.OverlapPointAll(k.point, k.mask)
                                             : world.OverlapBoxAll(k.point, k.size, k.angle, k.mask);
        std::vector<std::string> names;
        for (Collider2D* f : found) names.push_back(f->gameObject().name);
        // Vectors compare element by element, so the order of the results is checked as well as
        // their content. The single-result query below must agree with the front of that list, or
        // find nothing when it is empty.
        EXPECT_EQ(names, k.expected) << k.name;
        Collider2D* first = k.size == Vector2::zero() ? world.OverlapPoint(k.point, k.mask)
                                                      : world.OverlapBox(k.point, k.size, k.angle, k.mask);
        EXPECT_EQ(first ? first->gameObject().name : "", k.expected.empty() ? "" : k.expected.front())
            << k.name;
    }
    // The static Physics2D calls take no world argument; the scope selects the app they act on.
    App::Scope scope(*app);
    EXPECT_EQ(Physics2D::OverlapPoint({4, 0}), c.GetComponent<BoxCollider2D>());
}

}  // namespace
}  // namespace ta
