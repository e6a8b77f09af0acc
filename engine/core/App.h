#pragma once
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Signal.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/TimedCalls.h"

namespace ta {

struct AppConfig {
    std::string name = "app";      // shown in stderr log lines, so several Apps in one process can be told apart
    uint64_t seed = 0;             // 0: a fresh random seed
    std::filesystem::path prefsFile;  // empty: preferences in memory only
    bool logToStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
};

struct ApplicationState {
    // Frames per second that Run keeps to; -1 (or any value below 1): the platform's default.
    int targetFrameRate = -1;
    int vSyncCount = 1;
    // The platform's default rate: the refresh rate of the window's display while a window is open (60 when
    // SDL cannot tell), 60 without one. The renderer keeps it.
    int defaultFrameRate = 60;
    // Whether presenting a frame waits for the display (vertical sync in effect); the renderer keeps it.
    // Then the present paces the frames and Run adds no wait of its own.
    bool presentWaitsForDisplay = false;
    bool focused = true;
    bool quitRequested = false;

    // The rate Run keeps to, 0 for none of its own.
    int FrameRateCap() const {
        if (presentWaitsForDisplay) return 0;
        return targetFrameRate > 0 ? targetFrameRate : defaultFrameRate;
    }
};

// The per-process game: everything the game treats as static or global lives here, so that tests can run
// several Apps side by side in one process on one virtual clock.
//
// One Step(dt) is one frame, in this order:
//  1. input: subsystems' OnInput (platform events, input-action callbacks), then the main-thread queue
//     (answers of asynchronous operations, work posted by other threads);
//  2. Start of newly enabled components, then fixed steps as the accumulated time asks
//     (FixedUpdate, then subsystems' OnFixedStep: the physics step and its contact callbacks);
//  3. network receive (subsystems' OnNetworkReceive);
//  4. Start of newly enabled components, Update, resumed routines, due timed calls, LateUpdate;
//     in the first frame, after those starts, the launch's focus gain (see SetFocus);
//  5. deferred work: due destroys, then requested scene loads;
//  6. network send (subsystems' OnNetworkSend);
//  7. render (subsystems' OnRender).
class App {
public:
    explicit App(AppConfig config = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The App being stepped on this thread (or the one a Scope names).
    static App& Current();
    static App* TryCurrent();
    class Scope {
    public:
        explicit Scope(App& app);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        App* previous_;
    };

    void Step(double dt);
    // Real-clock loop until Quit, one Step per frame at application.FrameRateCap(). Step itself never
    // waits, so tests and benchmarks on a virtual clock run as fast as they can.
    void Run();
    void Quit() { application.quitRequested = true; }
    // A report of the platform's (the window's): the application gained or lost focus. Active components
    // hear of a change through OnApplicationFocus; a report that changes nothing is not passed on.
    // The launch's gain is the App's own, as a platform gives it: in the first frame, after the starts,
    // every active component that exists then gets OnApplicationFocus(true) once, unless a loss was
    // reported before. The window's own gain at launch changes nothing, so it is not a second one.
    void SetFocus(bool focused);

    const AppConfig& config() const { return config_; }
    Log log;
    RandomSource random;
    PlayerPrefsStore prefs;
    TimeState time;
    ApplicationState application;
    Signal<bool> focusChanged;

    // Objects
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    void Destroy(GameObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);
    void DontDestroyOnLoad(GameObject& object);
    // The first active object of that name, in creation order.
    GameObject* Find(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!o || !o->alive() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!o || !o->alive() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* c : o->GetComponents<T>()) out.push_back(c);
        }
        return out;
    }
    size_t objectCount() const;

    // Scenes
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const { return sceneBuilders_.contains(std::string(name)); }
    // Takes effect in this frame's deferred work, so the new scene runs from the next frame.
    void LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at once; for start-up, before the first frame.
    void LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* activeScene() const { return activeScene_; }
    std::string activeSceneName() const { return activeScene_ ? activeScene_->name() : std::string(); }
    std::vector<Scene*> loadedScenes() const;
    Scene& persistentScene() { return *persistent_; }
    Signal<Scene&, LoadSceneMode> sceneLoaded;
    Signal<Scene&> sceneUnloaded;

    // Templates
    const Prefab& RegisterPrefab(std::string name, std::function<void(GameObject&)> build);
    const Prefab* FindPrefab(std::string_view name) const;
    const Prefab* FindPrefab(uint32_t id) const;
    GameObject& Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    // Runs fn as a build: components added inside wake (Awake, OnEnable) after fn returns, in creation order.
    template <class F>
    void Build(F&& fn) {
        BeginBuild();
        try {
            fn();
        } catch (...) {
            EndBuild();
            throw;
        }
        EndBuild();
    }

    // Work from any thread, run on this App's main thread at the next frame's input phase.
    bool Post(std::function<void()> job) { return mainQueue_->Post(std::move(job)); }
    const std::shared_ptr<MainThreadQueue>& mainQueue() const { return mainQueue_; }

    // Per-App services and subsystems, created on first use (with the App when they take one).
    template <class T>
    T& Get() {
        auto key = std::type_index(typeid(T));
        if (auto it = services_.find(key); it != services_.end()) return *static_cast<T*>(it->second.get());
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, App&>)
            made = std::make_shared<T>(*this);
        else
            made = std::make_shared<T>();
        T& ref = *made;
        services_[key] = made;
        serviceOrder_.push_back(made);
        if constexpr (std::is_base_of_v<Subsystem, T>) subsystems_.push_back(&ref);
        return ref;
    }
    template <class T>
    T* TryGet() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    TimedCalls& timedCalls() { return timedCalls_; }
    // Logs an exception that escaped a hook, routine or task as an unhandled error; the frame goes on.
    void ReportUnhandled(std::exception_ptr error);

    // Routines (used by Component)
    void AddRoutine(std::shared_ptr<RoutineState> state);
    void StopRoutines(const Component& owner);
    void StopRoutines(const Component& owner, std::string_view name);
    size_t routineCount() const { return routines_.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void MoveRoot(GameObject& go, bool wasRoot, bool becomesRoot);
    void Attach(GameObject& go, std::unique_ptr<Component> c);
    void Wake(Component& c);
    void RefreshActive(GameObject& go);
    void ScheduleStart(Component& c);
    void RunStarts();
    void EnableState(Component& c, bool on);
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    template <class Hook>
    void Call(Component& c, Hook hook);
    void ForEachUpdatable(void (Component::*hook)());
    void DeliverFocus(bool focused);
    void RunRoutines();
    bool RoutineReady(RoutineState& r) const;
    void ResumeRoutine(const std::shared_ptr<RoutineState>& r);
    void FlushDestroys();
    void DestroyNow(GameObject& go);
    void DestroyNow(Component& c);
    void CollectDisable(GameObject& go, std::vector<Component*>& out);
    void ProcessSceneLoads();
    void DoLoadScene(const std::string& name, LoadSceneMode mode);
    void DestroyAllObjects();
    void Compact();
    Scene& NewScene(const std::string& name);

    AppConfig config_;
    std::shared_ptr<MainThreadQueue> mainQueue_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; null once removed
    std::vector<Component*> pendingWake_;
    std::vector<Ref<Component>> startQueue_;
    int buildDepth_ = 0;
    unsigned long long nextObjectId_ = 1;
    bool needsCompact_ = false;
    bool launchFocusPending_ = true;

    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroys_;

    std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    Scene* buildScene_ = nullptr;
    int nextSceneHandle_ = 1;
    std::vector<std::pair<std::string, LoadSceneMode>> pendingLoads_;

    std::map<std::string, std::unique_ptr<Prefab>, std::less<>> prefabs_;
    std::map<uint32_t, Prefab*> prefabsById_;

    std::vector<std::shared_ptr<RoutineState>> routines_;
    TimedCalls timedCalls_;

    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;
    std::vector<Subsystem*> subsystems_;
};

// The game's shorthand for the current App's object operations.
void Destroy(GameObject& object, float delay = 0);
void Destroy(Component& component, float delay = 0);
void DontDestroyOnLoad(GameObject& object);
GameObject& Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);

}  // namespace ta
