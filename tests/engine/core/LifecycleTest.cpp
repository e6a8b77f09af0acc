/*
 * Pins down the order in which components get their hooks from creation to destruction, along with
 * handles, transforms and the separation of Apps. Recorder components append their label and hook
 * name to a journal, and the tests compare the whole journal, so a missing, extra or misplaced
 * call fails. Activation hooks run at once, Start and Update run in a step, and destruction waits
 * for the end of the step. A journal must be declared before its App, because teardown still
 * writes to it.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using test::Recorder;
using Journal = std::vector<std::string>;

// Built, so that the fields are set before Awake.
Recorder& AddRecorder(GameObject& go, Journal& j, std::string label, bool updates = false) {
    Recorder* r = nullptr;
    // The callback runs before Build returns, so the pointer is set by the time it is
    // dereferenced. On an inactive object the component is built but stays asleep.
    go.app().Build([&] {
        r = &go.AddComponent<Recorder>();
        r->journal = &j;
        r->label = std::move(label);
        r->recordUpdates = updates;
    });
    return *r;
}

TEST(Lifecycle, OrderFromCreationToDestroy) {
    Journal j;  // outlives the App, whose teardown still writes OnDisable/OnDestroy
    auto app = test::MakeApp();
    app->RegisterScene("S", [&](App& a) {
        auto& go = a.CreateGameObject("A");
        AddRecorder(go, j, "a", true);
        AddRecorder(go, j, "b");
        j.push_back("built");
    });
    app->LoadSceneNow("S");
    // The whole scene is built before anything wakes. Then each component gets Awake and OnEnable
    // together before the next one's turn.
    EXPECT_EQ(j, (Journal{"built", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    j.clear();
    app->Step(0.01);
    app->Step(0.01);
    // Every Start comes before the first Update, and the second step brings no further Start. The
    // component b has no Update entry because it was not asked to record them.
    EXPECT_EQ(j, (Journal{"a.Start", "b.Start", "a.Update", "a.Update"}));
    j.clear();
    GameObject* go = app->Find("A");
    ASSERT_NE(go, nullptr);
    Destroy(*go);
    EXPECT_TRUE(j.empty()) << "destroy is deferred to the end of the frame";
    app->Step(0.01);
    // The doomed object still gets its Update in this frame. Teardown then goes in two passes,
    // OnDisable for all its components before the first OnDestroy, so no component is destroyed
    // while a sibling is still enabled.
    EXPECT_EQ(j, (Journal{"a.Update", "a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_EQ(app->Find("A"), nullptr);
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    Journal j;  // outlives the App, whose teardown still writes OnDisable/OnDestroy
    auto app = test::MakeApp();
    GameObject& go = app->CreateGameObject("Hidden");
    go.SetActive(false);
    AddRecorder(go, j, "r");
    app->Step(0.01);
    EXPECT_TRUE(j.empty());
    go.SetActive(true);
    // Waking happens inside SetActive, without waiting for a step.
    EXPECT_EQ(j, (Journal{"r.Awake", "r.OnEnable"}));
    app->Step(0.01);
    go.SetActive(false);
    go.SetActive(true);
    // Awake and Start happen once in a component's life; switching the object off and on repeats
    // just OnDisable and OnEnable.
    EXPECT_EQ(j, (Journal{"r.Awake", "r.OnEnable", "r.Start", "r.OnDisable", "r.OnEnable"}));
    Destroy(go);
    app->Step(0.01);
    EXPECT_EQ(j.back(), "r.OnDestroy");
}

TEST(Lifecycle, ParentActivationReachesChildrenButNotInactiveOnes) {
    Journal j;  // outlives the App, whose teardown still writes OnDisable/OnDestroy
    auto app = test::MakeApp();
    GameObject& parent = app->CreateGameObject("P");
    GameObject& child = app->CreateGameObject("C", &parent.transform());
    GameObject& off = app->CreateGameObject("Off", &parent.transform());
    off.SetActive(false);
    AddRecorder(child, j, "c");
    AddRecorder(off, j, "off");
    EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
    j.clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // A child's own flag is kept apart from its state in the hierarchy. That is how it comes back
    // with its parent, while a child switched off by itself doesn't.
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(true);
    EXPECT_EQ(j, (Journal{"c.OnDisable", "c.OnEnable"})) << "the inactive child stays asleep";
}

TEST(Lifecycle, DisabledComponentGetsNoUpdateAndStartWaits) {
    Journal j;  // outlives the App, whose teardown still writes OnDisable/OnDestroy
    auto app = test::MakeApp();
    GameObject& go = app->CreateGameObject("G");
    auto& r = AddRecorder(go, j, "r", true);
    // The component has already woken but has not yet had a step, so its Start is still owed and
    // comes in the first step after it is enabled again.
    r.SetEnabled(false);
    app->Step(0.01);
    EXPECT_EQ(j, (Journal{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    r.SetEnabled(true);
    app->Step(0.01);
    EXPECT_EQ(j, (Journal{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable", "r.Start", "r.Update"}));
}

TEST(Lifecycle, HandlesReadAbsentAfterDestroy) {
    auto app = test::MakeApp();
    GameObject& go = app->CreateGameObject("G");
    auto& r = go.AddComponent<Recorder>();
    Ref<GameObject> goRef(go);
    Ref<Recorder> rRef(r);
    Ref<Component> base = rRef;
    // The delay is in game time: the object is alive at 0.4 s and gone at 0.6 s.
    Destroy(go, 0.5f);
    test::StepFor(0.4, 0.1, *app);
    EXPECT_TRUE(goRef);
    test::StepFor(0.2, 0.1, *app);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(rRef);
    EXPECT_FALSE(base);
    // The handle can still tell that its target was destroyed. get() gives null, while access
    // through the arrow throws instead of touching a dead object.
    EXPECT_TRUE(rRef.destroyed());
    EXPECT_EQ(rRef.get(), nullptr);
    EXPECT_THROW((void)rRef->label, MissingReferenceError);
    EXPECT_EQ(app->objectCount(), 0u);
}

TEST(Lifecycle, DestroyedComponentAloneLeavesObject) {
    Journal j;  // outlives the App, whose teardown still writes OnDisable/OnDestroy
    auto app = test::MakeApp();
    GameObject& go = app->CreateGameObject("G");
    auto& r = AddRecorder(go, j, "r");
    // Destroys the component alone; like an object, it goes in the next step.
    Destroy(r);
    app->Step(0.01);
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(go.alive());
    EXPECT_EQ(j.back(), "r.OnDestroy");
}

// What a component's teardown hooks make while its object goes: a component on the same object, a child,
// or a new root object (an effect left behind). Each addition notes its own hooks in the journal.
struct LeavesThingsBehind : Component {
    enum class What { ComponentHere, Child, RootObject };
    Journal* journal = nullptr;
    What what = What::ComponentHere;
    int count = 1;
    // Picks the one hook that leaves things behind, so each component makes exactly one batch.
    bool inDisable = false;
    void OnDisable() override {
        if (inDisable) Leave();
    }
    void OnDestroy() override {
        if (!inDisable) Leave();
    }

private:
    void Leave() {
        for (int i = 0; i < count; ++i) {
            std::string label = gameObject().name + ".left" + std::to_string(i);
            // A child or root gets a new object named after the label, while ComponentHere adds to
            // the very object that is being torn down.
            GameObject& where = what == What::ComponentHere ? gameObject()
                                : what == What::Child       ? app().CreateGameObject(label, &transform())
                                                            : app().CreateGameObject(label);
            // The journal and label are set before Awake, otherwise the new component's first two
            // hooks would go unrecorded.
            app().Build([&] {
                auto& r = where.AddComponent<Recorder>();
                r.journal = journal;
                r.label = label;
            });
        }
    }
};

TEST(Lifecycle, WhatTeardownHooksAddGoesThroughTheirOwnTeardown) {
    using What = LeavesThingsBehind::What;
    struct Case {
        const char* name;
        What what;
        bool inDisable;
    };
    const Case cases[] = {
        {"component added in OnDestroy", What::ComponentHere, false},
        {"component added in OnDisable", What::ComponentHere, true},
        {"child made in OnDestroy", What::Child, false},
        {"child made in OnDisable", What::Child, true},
    };
    for (const Case& c : cases) {
        Journal j;
        auto app = test::MakeApp();
        GameObject& go = app->CreateGameObject("G");
        auto& leaver = go.AddComponent<LeavesThingsBehind>();
        leaver.journal = &j;
        leaver.what = c.what;
        leaver.inDisable = c.inDisable;
        // For a child the new object joins a hierarchy already being destroyed, so teardown has to
        // look again for what its own hooks added. One step must be enough to finish it all.
        Destroy(go);
        app->Step(0.01);
        // A component that woke must not die unnoticed: a body or collider it registered would outlive it.
        EXPECT_EQ(j, (Journal{"G.left0.Awake", "G.left0.OnEnable", "G.left0.OnDisable", "G.left0.OnDestroy"}))
            << c.name;
        EXPECT_EQ(app->objectCount(), 0u) << c.name;
    }
}

TEST(Lifecycle, ObjectsMadeWhileTheAppTearsDownAreTornDownToo) {
    Journal j;  // outlives the App
    {
        auto app = test::MakeApp();
        for (int i = 0; i < 3; ++i) {
            auto& leaver = app->CreateGameObject("G" + std::to_string(i)).AddComponent<LeavesThingsBehind>();
            leaver.journal = &j;
            leaver.what = LeavesThingsBehind::What::RootObject;
            // Three objects leave 20 roots each, so 60 new objects must all see OnDestroy before
            // the App is gone. A walk holding iterators or references into the list would break as
            // it grows.
            leaver.count = 20;  // enough to make the object list grow while it is walked
        }
    }
    EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& e) { return e.ends_with(".OnDestroy"); }), 60);
}

// An exception in one component's hook is logged and the frame goes on for the others.
struct Thrower : Component {
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("boom");
    }
};

TEST(Lifecycle, ExceptionInHookIsLoggedAndContained) {
    Journal j;
    auto app = test::MakeApp();
    auto log = test::Capture(*app);
    GameObject& go = app->CreateGameObject("G");
    auto& t = go.AddComponent<Thrower>();
    AddRecorder(go, j, "r", true);
    app->Step(0.01);
    app->Step(0.01);
    // Throwing doesn't disable the component: it is updated, and its error logged, in both steps.
    // The recorder on the same object comes after it and still gets both of its updates.
    EXPECT_EQ(t.updates, 2);
    EXPECT_EQ(log->Count(LogLevel::Error, "runtime_error: boom"), 2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "r.Update"), 2);
}

TEST(Transform, HierarchyPosesAndSiblings) {
    auto app = test::MakeApp();
    GameObject& p = app->CreateGameObject("P");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetRotation(Quaternion::Euler(0, 0, 90));
    GameObject& c = app->CreateGameObject("C", &p.transform());
    c.transform().SetLocalPosition({0, 1, 0});
    // The parent's 90 degree turn about z takes the local (0, 1, 0) to (-1, 0, 0); adding the
    // parent's (10, 0, 0) gives (9, 0, 0). The inverse transform below takes the same point back.
    EXPECT_TRUE(Approximately(c.transform().position(), {9, 0, 0}));
    EXPECT_TRUE(Approximately(c.transform().up(), {-1, 0, 0}));
    EXPECT_TRUE(Approximately(p.transform().InverseTransformPoint({9, 0, 0}), {0, 1, 0}));

    c.transform().SetParent(nullptr);
    EXPECT_TRUE(Approximately(c.transform().position(), {9, 0, 0})) << "world pose stays";
    EXPECT_EQ(c.scene(), p.scene());

    GameObject& a = app->CreateGameObject("a", &p.transform());
    GameObject& b = app->CreateGameObject("b", &p.transform());
    GameObject& d = app->CreateGameObject("d", &p.transform());
    // C has been detached, so the children are a, b, d. Moving a to the end gives b, d, a, which
    // puts d at index 1.
    a.transform().SetAsLastSibling();
    EXPECT_EQ(&p.transform().GetChild(0), &b.transform());
    EXPECT_EQ(&p.transform().GetChild(2), &a.transform());
    EXPECT_EQ(d.transform().GetSiblingIndex(), 1);
    // The version lets a holder of cached poses notice a change. It must move even though b's own
    // local pose was not touched.
    auto v = b.transform().poseVersion();
    p.transform().Rotate(0, 0, 10);
    EXPECT_NE(b.transform().poseVersion(), v) << "a parent's move shows in the child's version";
}

TEST(Apps, TwoAppsShareNothing) {
    Journal ja, jb;
    auto a = test::MakeApp("a", 1);
    auto b = test::MakeApp("b", 1);
    AddRecorder(a->CreateGameObject("X"), ja, "x", true);
    AddRecorder(b->CreateGameObject("Y"), jb, "y", true);
    a->prefs.SetInt("k", 1);
    // Both Apps advance together, five steps of 0.01 s each, so their journals must end up equally
    // long.
    test::StepFor(0.05, 0.01, *a, *b);
    EXPECT_NE(a->Find("X"), nullptr);
    EXPECT_EQ(a->Find("Y"), nullptr);
    EXPECT_EQ(b->Find("X"), nullptr);
    EXPECT_FALSE(b->prefs.HasKey("k"));
    EXPECT_EQ(ja.size(), jb.size());
    EXPECT_EQ(a->time.frameCount, 5);
    // Each App's current-ness is scoped to its own step.
    EXPECT_EQ(App::TryCurrent(), nullptr);
    {
        App::Scope s(*a);
        float ra = Random::value();
        // Scopes nest: the second makes b current on top of a, so this draw comes from b's
        // generator. With the shared seed of 1 its first value equals a's first; one common
        // generator would already have moved on.
        App::Scope s2(*b);
        EXPECT_EQ(Random::value(), ra) << "same seed, separate generators";
    }
}

}  // namespace
}  // namespace ta
