/*
 * Tests scene loading and prefabs on a headless App stepped by hand. The fixture registers three
 * scenes as builder callbacks; a load request is only noted, and a later Step carries it out, so
 * the tests look at objects, scene names and the journal on both sides of that Step. Further tests
 * cover objects created while a scene is being torn down and the order in which a prefab's setup
 * and Awake run.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

struct Marker : Component {
    int value = 0;
    // Copy of value as Awake saw it; -1 means Awake has not run, which tells it from the default
    // 0.
    int awakeValue = -1;
    void Awake() override { awakeValue = value; }
};

struct Loader : Component {
    std::string next;
    void Update() override {
        // The exchange empties next before the request is made, so later updates do not ask for
        // the same scene again.
        if (!next.empty()) app().LoadScene(std::exchange(next, {}));
    }
};

struct SceneFixture : ::testing::Test {
    std::vector<std::string> journal;  // outlives the App
    std::unique_ptr<App> app = test::MakeApp();
    void SetUp() override {
        app->RegisterScene("Boot", [this](App& a) {
            a.CreateGameObject("BootObject").AddComponent<Loader>().next = "Menu";
            auto& keep = a.CreateGameObject("Keeper");
            auto& r = keep.AddComponent<test::Recorder>();
            r.journal = &journal;
            r.label = "keeper";
            // Takes Keeper out of Boot, so the later unloading of Boot and Menu leaves it alone.
            a.DontDestroyOnLoad(keep);
        });
        app->RegisterScene("Menu", [this](App& a) {
            auto& r = a.CreateGameObject("MenuObject").AddComponent<test::Recorder>();
            r.journal = &journal;
            r.label = "menu";
        });
        app->RegisterScene("Game", [](App& a) { a.CreateGameObject("GameObject"); });
    }
};

TEST_F(SceneFixture, LoadIsDeferredAndKeepAliveSurvives) {
    app->LoadSceneNow("Boot");
    EXPECT_EQ(app->activeSceneName(), "Boot");
    app->Step(0.01);  // Loader asks for Menu during Update; it completes at the end of this frame
    EXPECT_EQ(app->activeSceneName(), "Menu");
    EXPECT_EQ(app->Find("BootObject"), nullptr);
    ASSERT_NE(app->Find("Keeper"), nullptr);
    // Surviving is not enough: the object must also have moved to the persistent scene.
    EXPECT_EQ(app->Find("Keeper")->scene(), &app->persistentScene());
    ASSERT_NE(app->Find("MenuObject"), nullptr);

    app->LoadScene("Game");
    EXPECT_NE(app->Find("MenuObject"), nullptr) << "request now, complete later";
    app->Step(0.01);
    EXPECT_EQ(app->Find("MenuObject"), nullptr);
    EXPECT_NE(app->Find("GameObject"), nullptr);
    EXPECT_NE(app->Find("Keeper"), nullptr);
    // Keeper has lived through two scene changes by now, while the Menu object was torn down
    // exactly once.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "keeper.OnDestroy"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "menu.OnDestroy"), 1);
}

TEST_F(SceneFixture, AdditiveKeepsTheActiveSceneAndUnknownSceneIsAnError) {
    auto log = test::Capture(*app);
    app->LoadSceneNow("Menu");
    app->LoadScene("Game", LoadSceneMode::Additive);
    app->Step(0.01);
    EXPECT_EQ(app->activeSceneName(), "Menu");
    // Menu and Game are both loaded, though only Menu is active.
    EXPECT_EQ(app->loadedScenes().size(), 2u);
    EXPECT_NE(app->Find("MenuObject"), nullptr);
    app->LoadScene("Nowhere");
    // The bad name surfaces as a logged error, not an exception, and the running scene stays as it
    // was.
    app->Step(0.01);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Nowhere"));
    EXPECT_EQ(app->activeSceneName(), "Menu");
}

TEST_F(SceneFixture, TimedDestroyOfObjectGoneWithSceneIsDropped) {
    app->LoadSceneNow("Menu");
    // Due at 1.0, but the scene change removes the object in the first step. Stepping on to 2.0
    // passes the due time, so a leftover entry would act on an object already gone.
    Destroy(*app->Find("MenuObject"), 1.0f);
    app->LoadScene("Game");
    test::StepFor(2, 0.1, *app);
    EXPECT_EQ(app->objectCount(), 1u);
}

// Leaves an effect object behind from one of its teardown hooks.
struct LeavesEffect : Component {
    // Picks which hook leaves the object: OnDisable when true, OnDestroy when false.
    bool inDisable = false;
    void OnDisable() override {
        if (inDisable) app().CreateGameObject("Effect");
    }
    void OnDestroy() override {
        if (!inDisable) app().CreateGameObject("Effect");
    }
};

TEST(SceneUnload, ObjectsMadeWhileItUnloadsGoWithIt) {
    enum class Where { OnDisable, OnDestroy, SceneUnloaded };
    for (Where where : {Where::OnDisable, Where::OnDestroy, Where::SceneUnloaded}) {
        auto a = test::MakeApp();
        a->RegisterScene("Menu", [where](App& app) {
            // In the SceneUnloaded case Menu stays empty, so the only Effect comes from the signal
            // handler below.
            if (where != Where::SceneUnloaded)
                app.CreateGameObject("MenuObject").AddComponent<LeavesEffect>().inDisable = where == Where::OnDisable;
        });
        a->RegisterScene("Game", [](App& app) { app.CreateGameObject("GameObject"); });
        if (where == Where::SceneUnloaded)
            a->sceneUnloaded.Connect([&](Scene& s) {
                // The second load unloads Game and signals again; the name test keeps the handler
                // to Menu's unloading.
                if (s.name() == "Menu") a->CreateGameObject("Effect");
            });
        a->LoadSceneNow("Menu");
        a->LoadScene("Game");
        a->Step(0.01);
        const int w = static_cast<int>(where);
        EXPECT_EQ(a->Find("Effect"), nullptr) << w << ": it was made in the scene that went";
        // The one object left is Game's own, so nothing made during the teardown slipped into the
        // new scene.
        EXPECT_EQ(a->objectCount(), 1u) << w;
        // Loading Menu again shows that the teardown left the app able to change scenes.
        a->LoadScene("Menu");
        a->Step(0.01);
        EXPECT_EQ(a->activeSceneName(), "Menu") << w;
    }
}

TEST(Prefabs, InstantiateSetsFieldsBeforeAwakeAndPlacesTheObject) {
    auto app = test::MakeApp();
    const Prefab& p = app->RegisterPrefab("Crate", [](GameObject& root) {
        root.tag = "Barrier";
        // Set after AddComponent returns, yet Awake must still see 42, so Awake has to wait until
        // this setup function is done.
        root.AddComponent<Marker>().value = 42;
        root.app().CreateGameObject("Lid", &root.transform()).transform().SetLocalPosition({0, 1, 0});
    });
    EXPECT_EQ(app->FindPrefab("Crate"), &p);
    EXPECT_EQ(app->FindPrefab(p.id), &p);
    EXPECT_EQ(p.id, StableHash("Crate"));
    App::Scope scope(*app);
    GameObject& go = Instantiate(p, {5, 5, 0}, Quaternion::Euler(0, 0, 180));
    EXPECT_EQ(go.name, "Crate(Clone)");
    EXPECT_EQ(go.GetComponent<Marker>()->awakeValue, 42);
    EXPECT_TRUE(go.CompareTag("Barrier"));
    // The lid's local offset (0, 1, 0) turned by 180 about z is (0, -1, 0); added to (5, 5, 0) it
    // gives (5, 4, 0).
    EXPECT_TRUE(Approximately(go.transform().GetChild(0).position(), {5, 4, 0}));
    EXPECT_EQ(app->FindObjectOfType<Marker>(), go.GetComponent<Marker>());
    go.SetActive(false);
    // The plain search skips inactive objects; passing true includes them.
    EXPECT_EQ(app->FindObjectOfType<Marker>(), nullptr);
    EXPECT_NE(app->FindObjectOfType<Marker>(true), nullptr);
}

}  // namespace
}  // namespace ta
