/*
 * Checks which contact callbacks objects receive, what those report, and whether bodies stop or
 * pass. Tests place boxes, usually drive one body into another for a fixed number of steps, and
 * then read the events recorded by the probes on both objects. Counts accumulate over a test, so a
 * later phase expects the earlier events plus its own. Most tests also compare the final position,
 * because an event alone does not show that a body was stopped or let through. At 0.02 s a step, 5
 * units/s gives 0.1 units per step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/PhysicsScene.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using namespace test;

// Rotates counterclockwise for positive degrees: (1, 0) turned by 45 becomes about (0.71, 0.71).
Vector2 Turn(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// A shell: 0.2 wide, 100 units/s, driven every step, against a 4x4 box with no body.
TEST(Contacts, FastBodyNeverPassesThroughAndHitsWithTheFaceNormal) {
    struct Case {
        const char* face;
        Vector2 normal;
        float approach;  // degrees off head-on
    };
    const Case cases[] = {
        {"left", {-1, 0}, 0},  {"right", {1, 0}, 0},  {"top", {0, 1}, 0},  {"bottom", {0, -1}, 0},
        {"left", {-1, 0}, 45}, {"right", {1, 0}, 45}, {"top", {0, 1}, 45}, {"bottom", {0, -1}, 45},
    };
    // The skin is the slack allowed for the solver, which may let shapes overlap or rest slightly
    // apart. It is far smaller than the shell, so it cannot hide a real penetration.
    const float half = 2, shellHalf = 0.1f, skin = 0.02f;
    for (const Case& c : cases) {
        std::string name = std::string(c.face) + (c.approach == 0 ? " head-on" : " at 45 degrees");
        auto app = MakeApp();
        GameObject& box = MakeWall(*app, "Box", {0, 0}, {2 * half, 2 * half});
        Vector2 dir = Turn(-c.normal, c.approach);
        // Starts 10 units back along the flight line, aimed at the middle of the face, so that a
        // slanted shell also meets the face and not a corner. At 100 units/s it moves 2 units per
        // step, ten times its own width, so without continuous detection it could skip past the
        // surface.
        Vector2 start = c.normal * half - dir * 10;
        GameObject& shell =
            MakeBody(*app, {.name = "Shell", .position = start, .size = {0.2f, 0.2f}, .continuous = true});
        Driver& d = Drive(shell, dir * 100);
        Steps(*app, 15);

        for (Vector2 p : d.path) {
            // The larger coordinate, less the half size, tells how far the centre is beyond the
            // square; it is negative inside. The shell's centre must stay at least 0.1 - 0.02 =
            // 0.08 out at every recorded step, not just at the end.
            float outside = std::max(std::fabs(p.x), std::fabs(p.y)) - half;
            ASSERT_GE(outside, shellHalf - skin) << name << ": inside the box at " << p.x << "," << p.y;
        }
        Probe& mine = ProbeOf(shell);
        EXPECT_EQ(mine.Count("CollisionEnter"), 1) << name;
        const Seen* hit = mine.First("CollisionEnter");
        ASSERT_NE(hit, nullptr) << name;
        EXPECT_EQ(hit->other, "Box");
        // The box has no body, so there is no body name to report.
        EXPECT_EQ(hit->rigidbody, "");
        ASSERT_FALSE(hit->points.empty()) << name;
        for (const ContactPoint2D& p : hit->points) {
            EXPECT_NEAR(p.normal.x, c.normal.x, 1e-3f) << name;
            EXPECT_NEAR(p.normal.y, c.normal.y, 1e-3f) << name;
            // Projecting the point on the outward normal gives its distance from the box centre
            // along that axis, which is 2 anywhere on the face.
            EXPECT_NEAR(Vector2::Dot(p.point, c.normal), half, skin)
                << name << ": the point lies on the face";
        }
        const Seen* boxSide = ProbeOf(box).First("CollisionEnter");
        ASSERT_NE(boxSide, nullptr) << name;
        EXPECT_EQ(boxSide->other, "Shell");
        // Each side gets the normal pointing towards itself, so the box sees the shell's normal
        // negated.
        EXPECT_NEAR(boxSide->points.at(0).normal.x, -c.normal.x, 1e-3f) << name << ": seen from the box";
        EXPECT_NEAR(boxSide->points.at(0).normal.y, -c.normal.y, 1e-3f) << name << ": seen from the box";
        EXPECT_EQ(mine.Count("TriggerEnter") + ProbeOf(box).Count("TriggerEnter"), 0) << name;
        // A slanted shell keeps a velocity along the face and may slide off it, so only the
        // head-on case has a known resting place.
        if (c.approach == 0) {
            EXPECT_NEAR(Vector2::Dot(BodyOf(shell).position(), c.normal), half + shellHalf, skin)
                << name << ": still pressing on the face";
        }
    }
}

// A pickup: a trigger with no body that a tank drives through, there and back.
TEST(Contacts, TriggerEntersOncePerOverlapOnBothObjects) {
    auto app = MakeApp();
    GameObject& pickup = MakeWall(*app, "Pickup", {0, 0}, {1, 1}, true);
    GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {-3, 0}});
    Driver& d = Drive(tank, {5, 0});
    // Sixty steps cover 6 units, from -3 to 3. The boxes overlap only while the tank's centre is
    // within 1 unit of the pickup, so the tank is clear of it at both ends of the trip.
    Steps(*app, 60);
    EXPECT_EQ(ProbeOf(pickup).Count("TriggerEnter"), 1);
    EXPECT_EQ(ProbeOf(pickup).Count("TriggerExit"), 1);
    d.velocity = {-5, 0};
    Steps(*app, 60);
    for (GameObject* go : {&pickup, &tank}) {
        Probe& p = ProbeOf(*go);
        EXPECT_EQ(p.Count("TriggerEnter"), 2) << go->name;
        EXPECT_EQ(p.Count("TriggerExit"), 2) << go->name;
        EXPECT_EQ(p.Count("CollisionEnter") + p.Count("CollisionExit"), 0) << go->name;
    }
    EXPECT_EQ(ProbeOf(pickup).First("TriggerEnter")->other, "Tank");
    EXPECT_EQ(ProbeOf(tank).First("TriggerEnter")->other, "Pickup");
    EXPECT_NEAR(BodyOf(tank).position().x, -3, 1e-4f) << "a trigger pushes nothing";
}

// The other object of a contact is the one that carries the other collider's body.
TEST(Contacts, OtherObjectIsTheBodyOfTheColliderOrTheColliderItself) {
    auto app = MakeApp();
    GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {0, -3}});
    // Frozen so that the shell's hit on the turret cannot push the tank away.
    BodyOf(tank).SetConstraints(RigidbodyConstraints2D::FreezeAll);
    // The position is in world space although a parent is given: the turret lands at y = 0, in the
    // path of the first shell, while the tank's own box ends at y = -2.5, out of reach.
    GameObject& turret = MakeWall(*app, "Turret", {0, 0}, {0.5f, 1}, false, &tank.transform());
    GameObject& wall = MakeWall(*app, "Wall", {0, 5}, {1, 1});
    GameObject& shell =
        MakeBody(*app, {.name = "Shell", .position = {-4, 0}, .size = {0.2f, 0.2f}, .continuous = true});
    GameObject& shell2 =
        MakeBody(*app, {.name = "Shell2", .position = {-4, 5}, .size = {0.2f, 0.2f}, .continuous = true});
    Drive(shell, {50, 0});
    Drive(shell2, {50, 0});
    Steps(*app, 10);

    const Seen* onTurret = ProbeOf(shell).First("CollisionEnter");
    ASSERT_NE(onTurret, nullptr);
    EXPECT_EQ(onTurret->other, "Tank");
    EXPECT_EQ(onTurret->collider, "Turret");
    EXPECT_EQ(onTurret->rigidbody, "Tank");
    // Both the object with the body and the child with the collider are told, and for both the
    // collider on their own side is the turret.
    for (GameObject* receiver : {&tank, &turret}) {
        const Seen* s = ProbeOf(*receiver).First("CollisionEnter");
        ASSERT_NE(s, nullptr) << receiver->name << " hears of its child's contact";
        EXPECT_EQ(s->other, "Shell");
        EXPECT_EQ(s->self, "Turret");
    }
    // The tank must not be told twice for a single contact on its child.
    EXPECT_EQ(ProbeOf(tank).Count("CollisionEnter"), 1);

    const Seen* onWall = ProbeOf(shell2).First("CollisionEnter");
    ASSERT_NE(onWall, nullptr);
    EXPECT_EQ(onWall->other, "Wall");
    EXPECT_EQ(onWall->rigidbody, "");
    EXPECT_EQ(ProbeOf(wall).First("CollisionEnter")->other, "Shell2");
}

// The game switches a turret's colliders off at spawn and on at death.
TEST(Contacts, SwitchedOffColliderStopsContactsUntilSwitchedOn) {
    for (bool onABody : {false, true}) {
        const char* name = onABody ? "collider on a body's child" : "collider without a body";
        auto app = MakeApp();
        Transform* parent = nullptr;
        if (onABody) {
            GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {0, -3}});
            BodyOf(tank).SetConstraints(RigidbodyConstraints2D::FreezeAll);
            parent = &tank.transform();
        }
        GameObject& target = MakeWall(*app, "Target", {0, 0}, {0.5f, 4}, false, parent);
        auto& box = *target.GetComponent<BoxCollider2D>();
        GameObject& shell = MakeBody(*app, {.name = "Shell", .position = {-3, 0}, .size = {0.2f, 0.2f}});
        Drive(shell, {20, 0});
        Probe& p = ProbeOf(shell);

        // The shell moves 0.4 units per step and would cover 8 in this run, but it meets the
        // target's face at x = -0.35.
        Steps(*app, 20);
        EXPECT_EQ(p.Count("CollisionEnter"), 1) << name;
        EXPECT_LT(BodyOf(shell).position().x, 0) << name << ": stopped by the collider";
        box.SetEnabled(false);
        // Ten steps take the released shell about 4 units on, well past x = 1.
        Steps(*app, 10);
        EXPECT_EQ(p.Count("CollisionExit"), 1) << name << ": the contact ends with the collider";
        EXPECT_GT(BodyOf(shell).position().x, 1) << name << ": passes where the collider was";
        // The shell has to return to the near side, since its driver would otherwise carry it
        // further away from the target.
        shell.transform().SetPosition({-3, 0, 0});
        Steps(*app, 20);
        EXPECT_EQ(p.Count("CollisionEnter"), 1) << name << ": nothing to touch while off";
        EXPECT_GT(BodyOf(shell).position().x, 1) << name;

        shell.transform().SetPosition({-3, 0, 0});
        box.SetEnabled(true);
        Steps(*app, 20);
        EXPECT_EQ(p.Count("CollisionEnter"), 2) << name << ": contacts resume";
        EXPECT_LT(BodyOf(shell).position().x, 0) << name;
    }
}

TEST(Contacts, LayersTheMatrixSeparatesPassThroughEachOther) {
    struct Case {
        int layerA, layerB;
        bool collide;
    };
    // The rule is set for 8 and 9 in that order, and the first two cases meet it from either side.
    // The last two show that each of those layers still collides with others, and 8 with itself.
    const Case cases[] = {{8, 9, false}, {9, 8, false}, {8, 8, true}, {0, 9, true}};
    for (const Case& c : cases) {
        std::string name = std::to_string(c.layerA) + " meets " + std::to_string(c.layerB);
        auto app = MakeApp();
        app->Get<PhysicsWorld>().IgnoreLayerCollision(8, 9);
        GameObject& a = MakeBody(*app, {.name = "A", .position = {-3, 0}, .layer = c.layerA});
        GameObject& b = MakeBody(*app, {.name = "B", .position = {3, 0}, .layer = c.layerB});
        Drive(a, {5, 0});
        Drive(b, {-5, 0});
        Steps(*app, 60);
        EXPECT_EQ(ProbeOf(a).Count("CollisionEnter") > 0, c.collide) << name;
        // Each body has 6 units of travel. If they pass, A ends near 3 and B near -3, swapping
        // order; if they collide, A stays on the left.
        EXPECT_EQ(BodyOf(a).position().x < BodyOf(b).position().x, c.collide) << name;
    }
}

// The invisibility toggle moves a tank to another layer while it touches something.
TEST(Contacts, LayerChangedAtRunTimeTakesEffect) {
    auto app = MakeApp();
    app->Get<PhysicsWorld>().IgnoreLayerCollision(8, 9);
    GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {-3, 0}, .layer = 8});
    // A static body instead of a bare collider, so it stays put under the push and both sides of
    // the pair have a body.
    GameObject& wall = MakeBody(*app, {.name = "Wall", .type = RigidbodyType2D::Static, .layer = 8});
    Drive(tank, {5, 0});
    Steps(*app, 40);
    ASSERT_EQ(ProbeOf(tank).Count("CollisionEnter"), 1);
    ASSERT_LT(BodyOf(tank).position().x, 0);
    // The tank is pressing on the wall at x = -1. Its new layer is one the wall's layer ignores,
    // so the existing contact must end, and 4 more units of travel bring it to about x = 3.
    tank.layer = 9;
    Steps(*app, 40);
    EXPECT_EQ(ProbeOf(tank).Count("CollisionExit"), 1);
    EXPECT_EQ(ProbeOf(wall).Count("CollisionExit"), 1);
    EXPECT_GT(BodyOf(tank).position().x, 1);
}

// A tank with two colliders on one pickup: whoever leaves in the first callback hears nothing more.
TEST(Contacts, ObjectThatLeavesDuringACallbackGetsNoFurtherCallbacks) {
    struct Case {
        const char* name;
        bool removePickup;  // else the tank removes itself
        bool destroy;       // else deactivate
    };
    const Case cases[] = {
        {"tank takes and destroys the pickup", true, true},
        {"tank takes and hides the pickup", true, false},
        {"tank destroys itself", false, true},
        {"tank deactivates itself", false, false},
    };
    for (const Case& c : cases) {
        auto app = MakeApp();
        GameObject& pickup = MakeWall(*app, "Pickup", {0, 0}, {1, 1}, true);
        GameObject& tank = MakeBody(*app, {.name = "Tank"});
        GameObject& turret = MakeWall(*app, "Turret", {0, 0}, {1, 1}, false, &tank.transform());
        // The journals are taken out beforehand because a probe may be destroyed with its object,
        // and the counts are read after that.
        auto tankSeen = ProbeOf(tank).journal, turretSeen = ProbeOf(turret).journal;
        auto pickupSeen = ProbeOf(pickup).journal;
        // The tank hears of its own contact and also of its child's, so without the rule under
        // test this reaction could run twice.
        ProbeOf(tank).react = [&](Probe&, const Seen&) {
            GameObject& gone = c.removePickup ? pickup : tank;
            if (c.destroy)
                Destroy(gone);
            else
                gone.SetActive(false);
        };
        Steps(*app, 5);
        EXPECT_EQ(Count(*tankSeen, "TriggerEnter"), 1) << c.name;
        EXPECT_EQ(Count(*turretSeen, "TriggerEnter"), 0)
            << c.name << ": its contact comes second, after the leave";
        // Which side of the first contact is told first is left open: the pickup may have heard of
        // it before the leave or not at all, but the second contact must not reach it.
        EXPECT_LE(Count(*pickupSeen, "TriggerEnter"), 1) << c.name;
        if (c.destroy) {
            EXPECT_EQ(app->Find(c.removePickup ? "Pickup" : "Tank"), nullptr) << c.name;
        }
    }
}

// What is left behind after its partner goes: an exit when the partner can still be named.
TEST(Contacts, ContactEndsWhenThePartnerLeaves) {
    enum class Leave { Deactivate, SwitchOff, Destroy };
    for (Leave how : {Leave::Deactivate, Leave::SwitchOff, Leave::Destroy}) {
        auto app = MakeApp();
        GameObject& wall = MakeWall(*app, "Wall", {0, 0}, {1, 4});
        GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {-2, 0}});
        Drive(tank, {5, 0});
        Steps(*app, 20);
        ASSERT_EQ(ProbeOf(tank).Count("CollisionEnter"), 1);
        switch (how) {
            case Leave::Deactivate:
                wall.SetActive(false);
                break;
            case Leave::SwitchOff:
                wall.GetComponent<BoxCollider2D>()->SetEnabled(false);
                break;
            case Leave::Destroy:
                Destroy(wall);
                break;
        }
        // The tank waits at x = -1, and 30 steps are worth 3 units, so it ends near x = 2 if the
        // contact is really gone.
        Steps(*app, 30);
        // A deactivated or switched-off wall still exists and can be named in the exit; a
        // destroyed one cannot, so no exit is expected.
        int exits = how == Leave::Destroy ? 0 : 1;
        EXPECT_EQ(ProbeOf(tank).Count("CollisionExit"), exits);
        if (exits) {
            EXPECT_EQ(ProbeOf(tank).First("CollisionExit")->other, "Wall");
        }
        EXPECT_GT(BodyOf(tank).position().x, 1) << "nothing stops it now";
    }
}

// Box2D reports new contacts newest first; the game sees them in the colliders' creation order.
TEST(Contacts, DeliveredInTheCreationOrderOfTheColliders) {
    auto app = MakeApp();
    GameObject& zone = MakeWall(*app, "Zone", {0, 0}, {4, 4}, true);
    // The centres run from -1.5 to 1.5 in steps of 1. All four boxes lie inside the zone and,
    // being 0.5 wide, do not touch each other.
    float x = -1.5f;
    for (const char* name : {"A", "B", "C", "D"})
        MakeBody(*app, {.name = name, .position = {x++, 0}, .size = {0.5f, 0.5f}});
    // One step only, so that all four contacts begin together and their order is decided by the
    // delivery, not by time.
    app->Step(kStep);
    std::vector<std::string> order;
    for (const Seen& s : ProbeOf(zone).seen()) order.push_back(s.other);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "D"}));
}

}  // namespace
}  // namespace ta
