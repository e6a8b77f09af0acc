// One fixed step of a match-sized scene (8 tanks driven by velocity, 7 barriers in a walled arena,
// 0 to 1,000 shells), through the engine and with Box2D alone, in the same run. The ratio is what
// the engine's layer costs on top of Box2D: syncing transforms, recording and delivering contacts.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/physics/ArenaScene.h"
#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace ta;
using namespace ta::bench;

constexpr float kDt = 0.02f;
// 50 steps of 0.02 s let one simulated second pass before timing starts, in both variants.
constexpr int kWarmUpSteps = 50;
// Both variants run the same steps from the same start, so they time the same stretch of the match:
// how crowded the shells get changes the cost of a step.
constexpr int kTimedSteps = 1500;
// Repeating each benchmark makes the library report a median, which the ratio table prefers to a
// single run.
constexpr int kRepetitions = 5;
const int kShellCounts[] = {0, 50, 200, 1000};

// ---- through the engine ------------------------------------------------------------------------------

struct TankDrive : Component {
    int index = 0;
    // Counts from the first warm-up step, like the counter in RawStep, so both variants steer the
    // tanks alike.
    long long step = 0;
    // Used unchecked, so it must be set before the first step.
    Rigidbody2D* rb = nullptr;
    void FixedUpdate() override { rb->SetLinearVelocity(TankVelocity(index, step++)); }
};

// Adds a collider without a Rigidbody2D, for the walls and barriers. The box's angle is in radians
// and is turned into degrees for Euler.
void AddBox(App& app, const Box& b, std::shared_ptr<PhysicsMaterial2D> material = nullptr, int layer = 0) {
    GameObject& go = app.CreateGameObject("box");
    go.layer = layer;
    go.transform().SetPositionAndRotation(b.position, Quaternion::Euler(0, 0, b.angle * Mathf::Rad2Deg));
    auto& box = go.AddComponent<BoxCollider2D>();
    box.SetSize(b.size);
    if (material) box.SetSharedMaterial(std::move(material));
}

std::unique_ptr<App> BuildEngineScene(const Arena& arena) {
    AppConfig cfg;
    cfg.seed = 1;
    cfg.logToStderr = false;
    auto app = std::make_unique<App>(cfg);
    // Shells pass through one another; the Box2D variant gets the same from its mask bits.
    app->Get<PhysicsWorld>().IgnoreLayerCollision(kShellLayer, kShellLayer);
    for (const Box& w : arena.walls) AddBox(*app, w);
    for (const Box& b : arena.barriers) AddBox(*app, b);
    int i = 0;
    for (const Box& t : arena.tanks) {
        GameObject& go = app->CreateGameObject("tank");
        go.transform().SetPosition(t.position);
        auto& rb = go.AddComponent<Rigidbody2D>();
        rb.SetGravityScale(0);
        go.AddComponent<BoxCollider2D>().SetSize(t.size);
        auto& drive = go.AddComponent<TankDrive>();
        // Follows the order of arena.tanks, so tank i gets the same heading here as tanks[i] in
        // RawStep.
        drive.index = i++;
        drive.rb = &rb;
    }
    // No friction and full bounce keep the shells flying for the whole run. All shells share this
    // one material.
    auto bouncy = std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{.friction = 0, .bounciness = 1});
    for (const Shell& s : arena.shells) {
        GameObject& go = app->CreateGameObject("shell");
        go.layer = kShellLayer;
        go.transform().SetPosition(s.position);
        auto& rb = go.AddComponent<Rigidbody2D>();
        rb.SetGravityScale(0);
        rb.SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
        rb.SetLinearVelocity(s.velocity);
        auto& box = go.AddComponent<BoxCollider2D>();
        box.SetSize({kShellSize, kShellSize});
        box.SetSharedMaterial(bouncy);
    }
    for (int step = 0; step < kWarmUpSteps; ++step) app->Step(kDt);
    return app;
}

// Building and warming up happen before the timed loop, and each call starts from a fresh scene,
// so repetitions time the same steps.
void EngineStep(benchmark::State& state, int shells) {
    auto app = BuildEngineScene(MakeArena(shells));
    for (auto _ : state) app->Step(kDt);
}

// ---- Box2D alone ---------------------------------------------------------------------------------------

constexpr uint16 kSolidBits = 1, kShellBits = 2;

b2Body* AddRawBox(b2World& world, const Box& b, b2BodyType type, float mass, float friction,
                  float restitution, uint16 category, uint16 mask) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(b.position.x, b.position.y);
    def.angle = b.angle;
    def.gravityScale = 0;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    // SetAsBox takes half extents, so a 1 by 1.2 tank passes 0.5 and 0.6.
    shape.SetAsBox(b.size.x / 2, b.size.y / 2);
    b2FixtureDef fd;
    fd.shape = &shape;
    // Density times area gives the mass: a shell of 0.2 by 0.2 has area 0.04 and needs density 25
    // to weigh 1. Box2D ignores it for static bodies.
    fd.density = mass / (b.size.x * b.size.y);  // the engine's bodies weigh 1 whatever their size
    fd.friction = friction;
    fd.restitution = restitution;
    fd.filter.categoryBits = category;
    fd.filter.maskBits = mask;
    // CreateFixture clones the shape, so the local one may go out of scope.
    body->CreateFixture(&fd);
    return body;
}

void RawStep(benchmark::State& state, int shells) {
    Arena arena = MakeArena(shells);
    b2World world(b2Vec2(0, -9.81f));
    // Sleeping bodies would drop out of the solver and make some steps cheaper than others.
    world.SetAllowSleeping(false);
    // Box2D lets two fixtures collide when each one's mask accepts the other's category. Shell
    // against shell fails this, while shell against wall or tank passes.
    const uint16 all = 0xFFFF, notShells = all & ~kShellBits;
    for (const Box& w : arena.walls) AddRawBox(world, w, b2_staticBody, 1, 0.4f, 0, kSolidBits, all);
    for (const Box& b : arena.barriers) AddRawBox(world, b, b2_staticBody, 1, 0.4f, 0, kSolidBits, all);
    std::vector<b2Body*> tanks;
    for (const Box& t : arena.tanks)
        tanks.push_back(AddRawBox(world, t, b2_dynamicBody, 1, 0.4f, 0, kSolidBits, all));
    for (const Shell& s : arena.shells) {
        // Box2D mixes restitution by taking the larger value and friction by a geometric mean, so
        // the shell's 1 and 0 win over the 0 and 0.4 of what it hits.
        b2Body* body = AddRawBox(world, {s.position, {kShellSize, kShellSize}}, b2_dynamicBody, 1, 0, 1,
                                 kShellBits, notShells);
        // A shell covers 100 * 0.02 = 2 units a step, ten times its own size and more than a
        // tank's length. Without the bullet flag it could jump over a moving tank, since Box2D
        // otherwise sweeps dynamic bodies only against static ones.
        body->SetBullet(true);
        body->SetLinearVelocity({s.velocity.x, s.velocity.y});
    }
    long long step = 0;
    // Sets every tank's velocity before stepping the world. The counter runs on from warm-up, so
    // the first timed step is number 50.
    auto one = [&] {
        for (size_t i = 0; i < tanks.size(); ++i) {
            Vector2 v = TankVelocity(static_cast<int>(i), step);
            tanks[i]->SetLinearVelocity({v.x, v.y});
        }
        ++step;
        // 8 velocity and 3 position iterations; changing them changes both the cost and the ratio.
        world.Step(kDt, 8, 3);
    };
    for (int i = 0; i < kWarmUpSteps; ++i) one();
    for (auto _ : state) one();
}

// ---- report --------------------------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> microseconds;  // by benchmark name; the median when repeated
    // Prints the runs as usual, then keeps one time per benchmark for the table in main.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // Mean and deviation aggregates would otherwise overwrite the time kept under the same
            // name.
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            // The function name leaves out the iteration and repetition suffixes, so the key is
            // plain "engine/50", as main looks it up.
            std::string name = r.run_name.function_name;
            // Single runs overwrite each other until a median arrives; after that only a median
            // may replace the value. The time is per iteration, in the microseconds set at
            // registration.
            if (median || !medianSeen_[name]) microseconds[name] = r.GetAdjustedRealTime();
            if (median) medianSeen_[name] = true;
        }
    }

private:
    std::map<std::string, bool> medianSeen_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int n : kShellCounts) {
        // Registers the two variants of a shell count side by side, under the names the table is
        // built from.
        for (auto* b : {benchmark::RegisterBenchmark(("engine/" + std::to_string(n)).c_str(), EngineStep, n),
                        benchmark::RegisterBenchmark(("box2d/" + std::to_string(n)).c_str(), RawStep, n)})
            b->Unit(benchmark::kMicrosecond)->Iterations(kTimedSteps)->Repetitions(kRepetitions);
    }
    // Initialize removes the flags it knows from argv, so whatever is left is reported as
    // unrecognized and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%8s %16s %16s %8s\n", "shells", "engine us/step", "box2d us/step", "ratio");
    for (int n : kShellCounts) {
        auto ours = reporter.microseconds.find("engine/" + std::to_string(n));
        auto raw = reporter.microseconds.find("box2d/" + std::to_string(n));
        // A filter on the command line or a failed run can leave one side without a time; that row
        // is skipped, as it has no ratio.
        if (ours == reporter.microseconds.end() || raw == reporter.microseconds.end()) continue;
        // A ratio of 1.50 would mean the engine's step takes half as long again as Box2D alone.
        std::printf("%8d %16.1f %16.1f %8.2f\n", n, ours->second, raw->second, ours->second / raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
