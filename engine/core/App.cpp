/*
 * Runs the game's frame and owns the life of its objects: Step advances the clocks, walks
 * subsystems and components in a fixed order, and leaves destroys and scene loads for the end.
 * Hooks may add or destroy things while lists are being walked, so the walks go by index, a
 * removed component leaves a null in components_, and Compact closes the gaps later. Component
 * hooks go through Call, which logs an exception and lets the frame go on. Attach, Wake,
 * EnableState and RunStarts carry a component from creation to its Start, and DestroyNow takes it
 * back through OnDisable and OnDestroy. Build holds back waking until a scene or template is
 * whole.
 */
#include "engine/core/App.h"

#include <algorithm>
#include <chrono>
#include <cxxabi.h>
#include <random>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace ta {

namespace {
// One per thread, so Apps stepped on different threads do not disturb each other; null until a
// Scope names one.
thread_local App* tCurrent = nullptr;

// By index: a hook may create the first instance of another subsystem (a network spawn making the
// first rigid body), which appends to the list while it is being walked.
template <class Hook>
void EachSubsystem(const std::vector<Subsystem*>& list, Hook hook) {
    // The size is read again on each pass, so a subsystem appended by a hook gets the same hook
    // later in this walk.
    for (size_t i = 0; i < list.size(); ++i) hook(*list[i]);
}

uint64_t FreshSeed() {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

// Rethrowing is the way to get at the object behind an exception_ptr. Catching by reference keeps
// its dynamic type, so a std::runtime_error("x") reads "runtime_error: x" even though it is caught
// as std::exception.
std::string DescribeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        int status = 0;
        const char* mangled = typeid(e).name();
        // With a null buffer the result is allocated with malloc, hence the free below; on failure
        // it is null, the mangled name is used instead, and freeing null does nothing.
        char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string type = status == 0 && demangled ? demangled : mangled;
        std::free(demangled);
        if (auto pos = type.rfind("::"); pos != std::string::npos) type = type.substr(pos + 2);
        return type + ": " + e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

// Gives the same number for the same text in every run, which std::hash does not promise, so it
// can serve as a template's id. The bytes are taken as unsigned, or text beyond ASCII would hash
// differently where char is signed; the multiplication wraps at 32 bits.
uint32_t StableHash(std::string_view text) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// random and prefs are declared before config_, so they read the parameter before it is moved
// from. Moving either below config_ in the class would make it read an emptied config.
App::App(AppConfig config)
    : random(config.seed ? config.seed : FreshSeed()),
      prefs(config.prefsFile.empty() ? PlayerPrefsStore() : PlayerPrefsStore(config.prefsFile)),
      config_(std::move(config)),
      mainQueue_(std::make_shared<MainThreadQueue>()) {
    if (config_.logToStderr) log.AddSink(std::make_shared<StderrSink>(config_.name, config_.stderrLevel));
    // The persistent scene is kept outside scenes_, so a Single load, which empties that list,
    // does not touch it. Its handle of -1 cannot meet those of NewScene, which count up from 1.
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->handle_ = -1;
    // An App always has an active scene, so objects made before the first load have a home.
    activeScene_ = &NewScene("Untitled");
}

// Objects go first, while the services and subsystems their OnDisable and OnDestroy may use still
// exist. The Scope lets those hooks call App::Current().
App::~App() {
    Scope scope(*this);
    DestroyAllObjects();
    EachSubsystem(subsystems_, [this](Subsystem& s) { s.OnShutdown(*this); });
    // Answers that arrived for operations whose owners are gone: their continuations unwind now.
    auto report = [this](std::exception_ptr e) { ReportUnhandled(e); };
    mainQueue_->Drain(report);
    mainQueue_->Close();
    mainQueue_->Drain(report);
    routines_.clear();
    // These are raw pointers into the services, so they go before their targets. Get adds a
    // service to serviceOrder_ only after its constructor returns, so any it fetched while being
    // made stand before it and are released after it.
    subsystems_.clear();
    // The map holds a second reference to each service: drop it first, so the order list alone
    // decides, and a service goes before the ones it was made from.
    services_.clear();
    while (!serviceOrder_.empty()) serviceOrder_.pop_back();
}

App& App::Current() {
    if (!tCurrent) throw std::logic_error("no App is current on this thread");
    return *tCurrent;
}

App* App::TryCurrent() { return tCurrent; }

// Scopes nest: stepping one App from within another puts the outer one back afterwards. They must
// end in reverse order of their start, as locals do.
App::Scope::Scope(App& app) : previous_(tCurrent) { tCurrent = &app; }
App::Scope::~Scope() { tCurrent = previous_; }

void App::ReportUnhandled(std::exception_ptr error) { log.Error("Unhandled exception: " + DescribeException(error)); }

// Callers set the state flag before they come here, so a hook that throws still counts as done: a
// failed Awake or Start is logged and not tried again.
template <class Hook>
void App::Call(Component& c, Hook hook) {
    try {
        hook(c);
    } catch (...) {
        ReportUnhandled(std::current_exception());
    }
}

// ---- frame -------------------------------------------------------------------------------------------

void App::Step(double dt) {
    Scope scope(*this);
    if (dt < 0) dt = 0;
    time.frameCount++;
    // The frame delta and the real-time clock take the full dt, while the game clock moves by at
    // most maximumDeltaTime. With a maximum of 0.1, a stall of 2 seconds moves the game 0.1
    // seconds instead of setting off a long burst of fixed steps.
    time.frameDeltaTime = dt;
    time.realtimeSinceStartup += dt;
    double gameDt = std::min(dt, time.maximumDeltaTime);
    time.frameTime += gameDt;
    time.time = time.frameTime;
    time.deltaTime = gameDt;

    // 1. input and answers from other threads
    EachSubsystem(subsystems_, [this](Subsystem& s) { s.OnInput(*this); });
    mainQueue_->Drain([this](std::exception_ptr e) { ReportUnhandled(e); });

    // 2. fixed steps
    RunStarts();
    // What is left over carries to the next frame: with a fixed step of 0.02 and frames of 0.05,
    // the first runs two steps and keeps 0.01, the next has 0.06 and runs three.
    time.fixedAccumulator += gameDt;
    const double fixedDt = time.fixedDeltaTime;
    // The small tolerance keeps rounding in the sum from putting a due step off by a frame. The
    // loop ends by subtracting fixedDt, so the step must be above zero.
    while (time.fixedAccumulator + 1e-9 >= fixedDt) {
        time.fixedAccumulator -= fixedDt;
        time.fixedTime += fixedDt;
        time.inFixedStep = true;
        // During a fixed step the general time and delta show the fixed clock, so code shared with
        // Update reads the right values; both are put back after the loop.
        time.time = time.fixedTime;
        time.deltaTime = fixedDt;
        ForEachUpdatable(&Component::FixedUpdate);
        EachSubsystem(subsystems_, [&](Subsystem& s) { s.OnFixedStep(*this, fixedDt); });
        time.inFixedStep = false;
    }
    time.time = time.frameTime;
    time.deltaTime = gameDt;

    // 3. network receive
    EachSubsystem(subsystems_, [this](Subsystem& s) { s.OnNetworkReceive(*this); });

    // 4. update, routines, timed calls, late update
    RunStarts();
    // The flag goes down whether or not the App has focus, so this is tried in one frame only.
    if (launchFocusPending_) {
        launchFocusPending_ = false;
        if (application.focused) DeliverFocus(true);
    }
    ForEachUpdatable(&Component::Update);
    RunRoutines();
    timedCalls_.Process(time.frameTime, [this](std::exception_ptr e) { ReportUnhandled(e); });
    ForEachUpdatable(&Component::LateUpdate);

    // 5. deferred work
    FlushDestroys();
    ProcessSceneLoads();
    if (needsCompact_) Compact();

    // 6, 7
    EachSubsystem(subsystems_, [this](Subsystem& s) { s.OnNetworkSend(*this); });
    EachSubsystem(subsystems_, [this](Subsystem& s) { s.OnRender(*this); });
}

void App::Run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!application.quitRequested) {
        auto frameStart = clock::now();
        // Measured from start to start, so it includes the previous frame's wait. The first dt is
        // close to zero.
        double dt = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        Step(dt);
        if (int rate = application.FrameRateCap(); rate > 0) {
            auto budget = std::chrono::duration<double>(1.0 / rate);
            // The wait counts from the frame's start, so work is part of the budget: at a rate of
            // 60 a frame has about 16.7 ms, and a Step of 5 ms leaves 11.7 to sleep. A frame that
            // overran does not wait.
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<clock::duration>(budget));
        }
    }
}

void App::SetFocus(bool focused) {
    if (application.focused == focused) return;
    application.focused = focused;
    // After a change the platform's reports speak for themselves; the launch's gain is not made up later.
    launchFocusPending_ = false;
    DeliverFocus(focused);
}

void App::DeliverFocus(bool focused) {
    Scope scope(*this);
    // The count is taken first, so components made by a handler are not told of this change. Each
    // slot is read afresh, since it may have become null or the vector may have moved.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->alive() && c->isActiveAndEnabled() && c->awoken_)
            Call(*c, [focused](Component& x) { x.OnApplicationFocus(focused); });
    }
    focusChanged.Emit(focused);
}

// Components added by a hook wait for the next walk. The started_ test ensures that no Update,
// FixedUpdate or LateUpdate comes before Start.
void App::ForEachUpdatable(void (Component::*hook)()) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c || !c->wantsUpdate || !c->started_ || !c->enabledState_ || !c->alive()) continue;
        Call(*c, [hook](Component& x) { (x.*hook)(); });
    }
}

// ---- lifecycle ---------------------------------------------------------------------------------------

void App::Attach(GameObject& go, std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.gameObject_ = &go;
    go.components_.push_back(std::move(c));
    components_.push_back(&ref);
    // Inside a build the component waits for EndBuild, so its Awake can find siblings added later.
    // On an inactive object it is not woken here; RefreshActive does that when the object becomes
    // active.
    if (buildDepth_ > 0) {
        pendingWake_.push_back(&ref);
    } else if (go.activeInHierarchy()) {
        Wake(ref);
    }
}

// Awake runs once in a component's life, and only on an active object. Everything is tested again
// afterwards, because Awake may have destroyed or disabled the component or deactivated its
// object.
void App::Wake(Component& c) {
    if (c.awoken_ || !c.alive() || !c.gameObject_->activeInHierarchy()) return;
    c.awoken_ = true;
    Call(c, [](Component& x) { x.Awake(); });
    if (c.alive() && c.enabled_ && c.gameObject_->activeInHierarchy() && !c.enabledState_) EnableState(c, true);
}

// enabled_ is what the game asked for, enabledState_ what the hooks were last told. Returning when
// nothing changes keeps OnEnable and OnDisable strictly alternating, and setting the state before
// the hook stops a nested call from repeating it.
void App::EnableState(Component& c, bool on) {
    if (c.enabledState_ == on) return;
    c.enabledState_ = on;
    if (on) {
        Call(c, [](Component& x) { x.OnEnable(); });
        ScheduleStart(c);
    } else {
        Call(c, [](Component& x) { x.OnDisable(); });
    }
}

void App::ScheduleStart(Component& c) {
    // A component switched off and on again before its Start is still in the queue, and must not
    // be queued twice.
    if (c.started_ || c.startPending_) return;
    c.startPending_ = true;
    startQueue_.emplace_back(&c);
}

void App::RunStarts() {
    if (startQueue_.empty()) return;
    // The queue is taken whole, so components enabled by a Start hook join a new one and start at
    // the next RunStarts. Step calls that twice a frame.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& ref : queue) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared before the enabled test, or ScheduleStart would refuse the component when it is
        // enabled again.
        c->startPending_ = false;
        if (c->started_) continue;
        if (!c->enabledState_) continue;  // scheduled again when next enabled
        c->started_ = true;
        Call(*c, [](Component& x) { x.Start(); });
    }
}

// Only the outermost build wakes anything, so templates instantiated inside a scene's builder wait
// for the whole scene. The list is moved out because an Awake may run a build of its own. Its
// pointers may already be freed, so they are compared by address before they are followed.
void App::EndBuild() {
    if (--buildDepth_ > 0) return;
    auto pending = std::move(pendingWake_);
    pendingWake_.clear();
    for (Component* c : pending) {
        // Components destroyed by an earlier Awake of the same build are gone from components_.
        if (std::find(components_.begin(), components_.end(), c) == components_.end()) continue;
        if (c->alive() && c->gameObject_->activeInHierarchy()) Wake(*c);
    }
}

void App::RefreshActive(GameObject& go) {
    bool active = go.activeInHierarchy();
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (!c.alive()) continue;
        if (active) {
            if (!c.awoken_) {
                // During a build the waking is left to EndBuild.
                if (buildDepth_ == 0) Wake(c);
            } else if (c.enabled_) {
                EnableState(c, true);
            }
        } else {
            EnableState(c, false);
            // Only deactivating the object ends its routines; disabling a component through
            // EnableState leaves them running.
            StopRoutines(c);
        }
    }
    // A copy, since the hooks may reparent children during the walk. A child switched off itself
    // is inactive either way, so its branch is skipped.
    auto children = go.transform_->children();
    for (Transform* child : children) {
        GameObject& cg = child->gameObject();
        if (cg.activeSelf_) RefreshActive(cg);
    }
}

// ---- objects -----------------------------------------------------------------------------------------

GameObject& App::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject());
    GameObject& ref = *go;
    ref.name = std::move(name);
    ref.app_ = this;
    ref.id_ = nextObjectId_++;
    objects_.push_back(std::move(go));
    auto t = std::make_unique<Transform>();
    Transform& tr = *t;
    tr.gameObject_ = &ref;
    ref.transform_ = &tr;
    ref.components_.push_back(std::move(t));
    // The Transform does not pass through Attach: it is not in components_, so the per-frame walks
    // do not see it, and the set flag makes Wake leave it alone.
    tr.awoken_ = true;
    if (parent) {
        tr.parent_ = parent;
        parent->children_.push_back(&tr);
    } else {
        // While a scene is being built its new roots belong to it, even if it is loaded additively
        // and another scene is active.
        ref.scene_ = buildScene_ ? buildScene_ : activeScene_;
        ref.scene_->roots_.push_back(&ref);
    }
    return ref;
}

void App::MoveRoot(GameObject& go, bool wasRoot, bool becomesRoot) {
    if (wasRoot == becomesRoot) return;
    if (wasRoot) {
        if (go.scene_) std::erase(go.scene_->roots_, &go);
        // keep the scene, so the object goes back to it if it is made a root again
    } else {
        Scene* s = go.scene();
        go.scene_ = s ? s : activeScene_;
        go.scene_->roots_.push_back(&go);
    }
}

void App::Destroy(GameObject& object, float delay) {
    if (!object.alive()) return;
    // An immediate destroy is marked at once, but the hooks wait for FlushDestroys; a delayed one
    // stays unmarked. The due time is on the game clock: a delay of 2 asked for at 10.0 falls due
    // at 12.0.
    if (delay <= 0) object.destroyPending_ = true;
    pendingDestroys_.push_back({Ref<GameObject>(object), {}, time.frameTime + std::max(0.0f, delay)});
}

void App::Destroy(Component& component, float delay) {
    if (!component.alive()) return;
    // The GameObject holds a plain pointer to its Transform and relies on it for the hierarchy.
    if (dynamic_cast<Transform*>(&component)) {
        log.Error("Can't destroy a Transform; destroy its GameObject instead");
        return;
    }
    pendingDestroys_.push_back({{}, Ref<Component>(component), time.frameTime + std::max(0.0f, delay)});
}

void App::FlushDestroys() {
    if (pendingDestroys_.empty()) return;
    std::vector<PendingDestroy> due, later;
    // The later entries are put back before any hook runs, so destroys requested by OnDisable or
    // OnDestroy are added to them and handled at the next flush.
    for (auto& p : pendingDestroys_) (p.due <= time.frameTime + 1e-6 ? due : later).push_back(std::move(p));
    pendingDestroys_ = std::move(later);
    for (auto& p : due) {
        if (GameObject* go = p.object.get()) DestroyNow(*go);
        if (Component* c = p.component.get()) DestroyNow(*c);
    }
}

void App::CollectDisable(GameObject& go, std::vector<Component*>& out) {
    for (auto& c : go.components_) out.push_back(c.get());
    for (Transform* child : go.transform_->children()) CollectDisable(child->gameObject(), out);
}

void App::DestroyNow(GameObject& go) {
    if (!go.alive() || go.destroyRequested_) return;
    // Stops a hook that destroys the same object again from starting a second teardown.
    go.destroyRequested_ = true;
    // The hooks may add components or children to what is going. Those go through OnDisable and OnDestroy
    // too, in further rounds: a body or collider they registered must not outlive them.
    std::vector<Component*> all;
    std::unordered_set<Component*> handled;
    // Ends with a round that finds nothing new. If an OnDestroy adds a component, the first round
    // handles the original ones, the second the addition, and the third stops.
    for (;;) {
        all.clear();
        CollectDisable(go, all);
        std::vector<Component*> fresh;
        for (Component* c : all)
            if (handled.insert(c).second) fresh.push_back(c);
        if (fresh.empty()) break;
        // All OnDisable calls of a round come before its first OnDestroy, so no OnDestroy meets a
        // neighbour from that round still enabled.
        for (Component* c : fresh)
            if (c->alive()) EnableState(*c, false);
        for (Component* c : fresh)
            if (c->alive() && c->awoken_ && !dynamic_cast<Transform*>(c))
                Call(*c, [](Component& x) { x.OnDestroy(); });
    }
    // The last round found nothing new, so all holds the complete hierarchy. Each object has one
    // Transform, so collecting by Transform lists each object once.
    std::vector<GameObject*> dead;
    for (Component* c : all) {
        if (dynamic_cast<Transform*>(c)) dead.push_back(&c->gameObject());
        c->life_->alive = false;
        std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
    }
    for (GameObject* d : dead) d->life_->alive = false;
    Transform& t = go.transform();
    // Only the top object is unlinked; its descendants stay attached and go with it.
    if (t.parent_) {
        t.DetachFromParent();
    } else if (go.scene_) {
        std::erase(go.scene_->roots_, &go);
    }
    needsCompact_ = true;
}

// Unlike an object, which stays in memory until Compact, a component is freed here by the erase,
// so the reference is dead on return.
void App::DestroyNow(Component& c) {
    if (!c.alive()) return;
    GameObject& go = c.gameObject();
    EnableState(c, false);
    if (c.awoken_) Call(c, [](Component& x) { x.OnDestroy(); });
    c.life_->alive = false;
    std::replace(components_.begin(), components_.end(), &c, static_cast<Component*>(nullptr));
    auto it = std::find_if(go.components_.begin(), go.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != go.components_.end()) go.components_.erase(it);
}

// Shifts the indexes and frees dead objects, so it belongs at points where no walk over these
// lists is under way.
void App::Compact() {
    needsCompact_ = false;
    std::erase(components_, nullptr);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->alive(); });
}

void App::DontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent()) {
        log.Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    if (object.scene_ == persistent_.get()) return;
    if (object.scene_) std::erase(object.scene_->roots_, &object);
    // A Single load destroys the roots of the scenes it replaces, so leaving the old scene's list
    // is what makes the object survive.
    object.scene_ = persistent_.get();
    persistent_->roots_.push_back(&object);
}

GameObject* App::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->alive() && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

size_t App::objectCount() const {
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return o->alive(); }));
}

void App::DestroyAllObjects() {
    // By index: OnDisable and OnDestroy may make objects, which grows the list being walked.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i]->alive() && !objects_[i]->transform().parent()) DestroyNow(*objects_[i]);
    // The first walk relies on roots to take their children along; this one takes whatever is
    // still alive.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i]->alive()) DestroyNow(*objects_[i]);
    Compact();
}

// ---- routines ----------------------------------------------------------------------------------------

void App::AddRoutine(std::shared_ptr<RoutineState> state) {
    // Listed before the first step, so a StopRoutines called from within that step finds it.
    routines_.push_back(state);
    ResumeRoutine(state);  // the first step runs inside the call that starts it
}

// Only marks the routines, as one of them may be the caller; RunRoutines removes them later. The
// life token recognises an owner whose reference no longer resolves.
void App::StopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner.get() == &owner || (!r->owner && r->ownerLife == owner.life())) r->stopped = true;
}

void App::StopRoutines(const Component& owner, std::string_view name) {
    for (auto& r : routines_)
        if (r->owner.get() == &owner && r->name == name) r->Stop();
}

bool App::RoutineReady(RoutineState& r) const {
    const RoutineWait& w = r.wait;
    // A wait set in frame 10 can end in frame 11 at the earliest, even a wait of zero seconds, so
    // one wait cannot both begin and end in a single pass.
    if (time.frameCount <= w.setFrame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::Seconds: return time.frameTime + 1e-6 >= w.until;
        case RoutineWait::Kind::Until: return w.predicate();
        // A stopped child counts as done, or its parent would wait forever.
        case RoutineWait::Kind::Routine: return !w.child || w.child->finished || w.child->stopped;
    }
    return false;
}

void App::ResumeRoutine(const std::shared_ptr<RoutineState>& r) {
    // Holds the state until resume returns, even if the routine's own code drops the other
    // references.
    auto keep = r;
    Scope scope(*this);
    r->running = true;
    r->handle.resume();
    r->running = false;
}

void App::RunRoutines() {
    // Routines started during the pass already ran their first step in AddRoutine. The shared
    // pointer is copied from the list because such an addition may move the vector.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        auto r = routines_[i];
        if (r->finished || r->stopped) continue;
        Component* owner = r->owner.get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            r->stopped = true;
            continue;
        }
        bool ready = false;
        try {
            ready = RoutineReady(*r);
        } catch (...) {
            ReportUnhandled(std::current_exception());
            r->stopped = true;
            continue;
        }
        if (ready) ResumeRoutine(r);
    }
    // Nested routines end with their parent.
    for (auto& r : routines_)
        if (r->stopped)
            for (auto& c : r->children) c->stopped = true;
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& r) {
        // A routine still on the call stack is kept, since erasing it could free the coroutine in
        // the middle of its run.
        return !r->running && (r->finished || r->stopped);
    });
}

// ---- scenes ------------------------------------------------------------------------------------------

Scene& App::NewScene(const std::string& name) {
    auto s = std::make_unique<Scene>();
    s->name_ = name;
    s->handle_ = nextSceneHandle_++;
    Scene& ref = *s;
    scenes_.push_back(std::move(s));
    return ref;
}

void App::RegisterScene(std::string name, SceneBuilder builder) { sceneBuilders_[std::move(name)] = std::move(builder); }

void App::LoadScene(std::string name, LoadSceneMode mode) {
    if (!sceneBuilders_.contains(name)) {
        log.Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    pendingLoads_.emplace_back(std::move(name), mode);
}

void App::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    Scope scope(*this);
    if (!sceneBuilders_.contains(name)) {
        log.Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    DoLoadScene(name, mode);
    if (needsCompact_) Compact();
}

void App::ProcessSceneLoads() {
    // A builder or sceneLoaded handler may request another load; it is carried out in this same
    // frame.
    while (!pendingLoads_.empty()) {
        auto loads = std::move(pendingLoads_);
        pendingLoads_.clear();
        for (auto& [name, mode] : loads) DoLoadScene(name, mode);
    }
}

void App::DoLoadScene(const std::string& name, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        // Until the loop below ends, old keeps the scenes alive and activeScene_ still points to
        // one of them, so objects made by hooks land in a scene that the loop visits again.
        auto old = std::move(scenes_);
        scenes_.clear();
        // An object made while the scenes go (in OnDisable, OnDestroy or a sceneUnloaded handler) is made in
        // one of them, and goes with it: none may keep a scene that is about to be freed.
        for (bool more = true; more;) {
            more = false;
            for (auto& s : old) {
                // A copy, because DestroyNow erases from the scene's own list.
                auto roots = s->roots_;
                for (GameObject* go : roots) {
                    if (!go->alive() || go->destroyRequested_) continue;
                    DestroyNow(*go);
                    more = true;
                }
                if (s->loaded_) {
                    s->loaded_ = false;
                    sceneUnloaded.Emit(*s);
                    more = true;
                }
            }
        }
        activeScene_ = nullptr;
        // Timed destroys of objects that went with the scene no longer apply.
        std::erase_if(pendingDestroys_, [](const PendingDestroy& p) { return !p.object && !p.component; });
        // Frees the dead objects while old still holds the scenes they belonged to.
        Compact();
    }
    Scene& scene = NewScene(name);
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
    // Saved because a builder may load another scene itself, and must then go on filling its own.
    Scene* previousBuild = buildScene_;
    buildScene_ = &scene;
    try {
        // Awake runs as the build ends, with buildScene_ still set, so roots made there join the
        // new scene. If the builder throws, the scene keeps what was made and sceneLoaded is still
        // sent.
        Build([&] { sceneBuilders_.at(name)(*this); });
    } catch (...) {
        ReportUnhandled(std::current_exception());
    }
    buildScene_ = previousBuild;
    sceneLoaded.Emit(scene, mode);
}

std::vector<Scene*> App::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

// ---- templates ---------------------------------------------------------------------------------------

const Prefab& App::RegisterPrefab(std::string name, std::function<void(GameObject&)> build) {
    auto p = std::make_unique<Prefab>();
    p->name = name;
    p->id = StableHash(name);
    p->build = std::move(build);
    // Ids are 32-bit hashes, so two names can collide; this is checked before anything is stored.
    // Registering the same name again replaces the template and frees the earlier one, so
    // references to that one end.
    if (auto it = prefabsById_.find(p->id); it != prefabsById_.end() && it->second->name != name)
        throw std::logic_error("template id clash: " + name + " and " + it->second->name);
    Prefab& ref = *p;
    prefabsById_[ref.id] = &ref;
    prefabs_[name] = std::move(p);
    return ref;
}

const Prefab* App::FindPrefab(std::string_view name) const {
    auto it = prefabs_.find(name);
    return it == prefabs_.end() ? nullptr : it->second.get();
}

const Prefab* App::FindPrefab(uint32_t id) const {
    auto it = prefabsById_.find(id);
    return it == prefabsById_.end() ? nullptr : it->second;
}

GameObject& App::Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                             Transform* parent) {
    GameObject* made = nullptr;
    Build([&] {
        GameObject& go = CreateGameObject(prefab.name + "(Clone)", parent);
        // Placed before the template's build, so both the build and the later Awake can read the
        // final position.
        go.transform().SetPositionAndRotation(position, rotation);
        made = &go;
        prefab.build(go);
    });
    return *made;
}

GameObject& App::Instantiate(const Prefab& prefab, Transform* parent) {
    GameObject* made = nullptr;
    Build([&] {
        GameObject& go = CreateGameObject(prefab.name + "(Clone)", parent);
        made = &go;
        prefab.build(go);
        if (parent) {
            // A child keeps the template's local pose.
            Vector3 lp = go.transform().localPosition();
            go.transform().SetLocalPosition(lp);
        }
    });
    return *made;
}

// ---- shorthand ---------------------------------------------------------------------------------------

void Destroy(GameObject& object, float delay) { object.app().Destroy(object, delay); }
void Destroy(Component& component, float delay) { component.app().Destroy(component, delay); }
void DontDestroyOnLoad(GameObject& object) { object.app().DontDestroyOnLoad(object); }
// With no object to ask for its App, this needs a current one and throws if the thread has none;
// the destroy shorthands above go through the object's own App.
GameObject& Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return App::Current().Instantiate(prefab, position, rotation, parent);
}
GameObject& Instantiate(const Prefab& prefab, Transform* parent) { return App::Current().Instantiate(prefab, parent); }

}  // namespace ta
