/*
 * Makes one App's ad SDKs on first use and ties their threads to it through a thread-local
 * pointer. Each SDK gets hooks that set the pointer around its thread's work, so code running
 * there finds this context without asking the App. Shutdown and destruction share one teardown,
 * which may run twice.
 */
#include "game/Ads/AdsContext.h"

#include "ads/screen/AdOverlay.h"
#include "engine/core/App.h"
#include "engine/render/RenderSystem.h"

namespace {

// Null outside a Binding; Current() then goes through the current App.
thread_local AdsContext* tBound = nullptr;

// Puts back the earlier pointer rather than null, so bindings can nest.
class Binding {
public:
    explicit Binding(AdsContext* context) : previous_(std::exchange(tBound, context)) {}
    ~Binding() { tBound = previous_; }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    AdsContext* previous_;
};

}  // namespace

AdsContext::AdsContext(ta::App& app) : app_(app) {}

AdsContext::~AdsContext() {
    StopSdks();
}

AdsContext& AdsContext::Of(ta::App& app) {
    return app.Get<AdsContext>();
}

AdsContext& AdsContext::Current() {
    return tBound ? *tBound : Of(ta::App::Current());
}

ta::ads::ThreadHooks AdsContext::ThreadHooks() {
    ta::ads::ThreadHooks base = ta::ads::AppThreadHooks(app_);
    ta::ads::ThreadHooks hooks = base;
    hooks.threadScope = [base, this](const std::function<void()>& run) {
        // The binding lives inside the base scope, so it is undone before that scope ends.
        base.threadScope([&] {
            Binding bind(this);
            run();
        });
    };
    return hooks;
}

// Made with this context's thread hooks; the creatives go on screen only where there is one (a test
// without a renderer keeps none).
template <class Sdk, class Settings>
Sdk& AdsContext::Made(std::unique_ptr<Sdk>& sdk, const Settings& knobs) {
    if (!sdk) {
        // A copy, so the public knobs keep their own hooks; changing them later does not reach an
        // SDK already made.
        Settings settings = knobs;
        settings.hooks = ThreadHooks();
        sdk = std::make_unique<Sdk>(std::move(settings));
        if (app_.TryGet<ta::RenderSystem>()) overlaySources_.push_back(app_.Get<ta::ads::AdOverlay>().Add(*sdk));
    }
    return *sdk;
}

ta::ads::mobile::MobileAds& AdsContext::Mobile() {
    return Made(mobile_, mobileSettings);
}

ta::ads::orvia::OrviaAds& AdsContext::Orvia() {
    return Made(orvia_, orviaSettings);
}

ta::ads::android::AndroidBridge& AdsContext::Android() {
    if (!android_) android_ = std::make_unique<ta::ads::android::AndroidBridge>(ThreadHooks());
    return *android_;
}

void AdsContext::OnShutdown(ta::App&) {
    StopSdks();
}

// The UI thread first: its actions call the second network's SDK.
void AdsContext::StopSdks() {
    if (auto* overlay = app_.TryGet<ta::ads::AdOverlay>()) {
        for (int source : overlaySources_) overlay->Remove(source);
    }
    // Emptied so that the destructor's call, after OnShutdown, removes no source twice.
    overlaySources_.clear();
    android_.reset();
    orvia_.reset();
    mobile_.reset();
}
