/*
 * Runs full-screen placements through load, show, start and close, with listener calls made from
 * worker tasks. A finished load puts the placement in loaded_; Show takes it out and reserves
 * open_ at once, Start puts the creative on the board after the show delay, and Close empties
 * open_ and queues the completion. Each accepted show has its own number, which delayed tasks and
 * board callbacks carry so that they act only on the ad they were made for. mutex_ guards loaded_,
 * open_ and shows_, and is released before a listener is called.
 */
#include "ads/orvia/OrviaAds.h"

#include <algorithm>
#include <utility>

namespace ta::ads::orvia {

namespace {

bool IsGameId(const std::string& gameId) {
    // The explicit empty check is needed because all_of is true for an empty range. "1234" passes;
    // "12a4" and "-12" do not.
    return !gameId.empty() &&
           std::all_of(gameId.begin(), gameId.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

OrviaAds::OrviaAds(OrviaSettings settings) : context_(std::move(settings)) {}

OrviaAds::~OrviaAds() {
    // Queued tasks capture this and use mutex_, loaded_ and open_, which are declared after
    // context_ and so are destroyed before its worker. Stopping the worker here keeps those tasks
    // from touching dead members.
    context_.worker.Stop();
}

void OrviaAds::Initialize(const std::string& gameId, bool, std::weak_ptr<InitializationListener> listener) {
    if (!IsSupported()) throw OrviaException("Orvia Ads does not support this platform.");
    std::optional<InitFailure> failure = context_.settings.initFailure;
    // A malformed id takes the place of a failure configured in the settings.
    if (!IsGameId(gameId))
        failure = InitFailure{InitializationError::invalidArgument, "Invalid game id '" + gameId + "'."};
    context_.worker.PostAfter(context_.settings.initDelay, [this, failure, listener = std::move(listener)] {
        // Set before the listener is looked up, so initialisation takes effect even if the
        // listener is gone, and a listener that is told of success can call Load straight away.
        if (!failure) context_.initialized = true;
        auto target = listener.lock();
        if (!target) return;
        if (failure) {
            target->OnInitializationFailed(failure->error, failure->message);
        } else {
            target->OnInitializationComplete();
        }
    });
}

void OrviaAds::Load(const std::string& placementId, std::weak_ptr<LoadListener> listener) {
    // The lambda borrows the arguments for the length of this call, but the task it posts owns
    // copies. Refusals made before the fill decision are posted with no delay; no fill waits as
    // long as a successful load.
    auto fail = [&](LoadError error, std::string message, Clock::duration delay) {
        context_.worker.PostAfter(delay, [placementId, listener, error, message = std::move(message)] {
            if (auto target = listener.lock()) target->OnAdFailedToLoad(placementId, error, message);
        });
    };
    if (!context_.initialized) return fail(LoadError::notInitialized, "Orvia Ads is not initialised.", {});
    if (placementId.empty()) return fail(LoadError::invalidArgument, "The placement id is empty.", {});
    if (!context_.fill.NextFills()) {
        return fail(LoadError::noFill, "No fill for placement '" + placementId + "'.",
                    context_.settings.loadDelay);
    }
    context_.worker.PostAfter(context_.settings.loadDelay,
                              [this, placementId, listener = std::move(listener)] {
                                  {
                                      std::lock_guard lock(mutex_);
                                      // Recorded before the listener hears of it, and with the
                                      // lock released again, so OnAdLoaded can call Show directly.
                                      // As loaded_ is a set, a placement loaded twice before it is
                                      // shown is held once.
                                      loaded_.insert(placementId);
                                  }
                                  if (auto target = listener.lock()) target->OnAdLoaded(placementId);
                              });
}

void OrviaAds::Show(const std::string& placementId, std::weak_ptr<ShowListener> listener) {
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        if (!context_.initialized) {
            return FailShow(placementId, listener, ShowError::notInitialized,
                            "Orvia Ads is not initialised.");
        }
        if (placementId.empty()) {
            return FailShow(placementId, listener, ShowError::invalidArgument, "The placement id is empty.");
        }
        // Checked before the erase below, so a show refused because another ad is open leaves this
        // placement loaded for a later try.
        if (open_) {
            return FailShow(placementId, listener, ShowError::alreadyShowing, "Another ad is being shown.");
        }
        if (loaded_.erase(placementId) == 0) {
            return FailShow(placementId, listener, ShowError::notReady,
                            "Placement '" + placementId + "' is not ready to be shown.");
        }
        if (context_.settings.showFails) {
            return FailShow(placementId, listener, ShowError::internalError,
                            "Test mode: the ad failed to show.", context_.settings.showDelay);
        }
        number = ++shows_;
        // Reserved now and not in Start, so a second Show during the show delay is refused as
        // alreadyShowing. The surface stays 0 until Start, and Close ignores the ad while it is.
        open_ = OpenAd{};
        open_->number = number;
        open_->placementId = placementId;
        open_->listener = std::move(listener);
    }
    context_.worker.PostAfter(context_.settings.showDelay, [this, number] { Start(number); });
}

void OrviaAds::FailShow(const std::string& placementId, const std::weak_ptr<ShowListener>& listener,
                        ShowError error, std::string message, Clock::duration delay) {
    // Only queues the report and takes no lock, which lets Show call it while holding mutex_.
    context_.worker.PostAfter(delay, [placementId, listener, error, message = std::move(message)] {
        if (auto target = listener.lock()) target->OnShowFailure(placementId, error, message);
    });
}

void OrviaAds::Start(std::uint64_t number) {
    std::weak_ptr<ShowListener> listener;
    std::string placementId;
    {
        std::lock_guard lock(mutex_);
        if (!open_ || open_->number != number) return;
        const auto& rewarded = context_.settings.rewardedPlacements;
        const bool isRewarded =
            std::find(rewarded.begin(), rewarded.end(), open_->placementId) != rewarded.end();
        open_->startedAt = Clock::now();
        open_->surface = context_.board.Add({.kind = isRewarded ? AdKind::rewarded : AdKind::interstitial,
                                             .network = AdNetwork::orvia,
                                             .label = "Orvia Test Ad: " + open_->placementId,
                                             .fullScreen = true,
                                             .onClose = [this, number] { Close(number); },
                                             .onClick = [this, number] { ClickOpen(number); }});
        listener = open_->listener;
        placementId = open_->placementId;
    }
    // Queued before the listener call because OnShowStart may destroy the SDK; nothing after that
    // call may touch this object. Even with a zero delay the close runs as a later task, so start
    // is reported before completion.
    if (context_.settings.autoCloseAfter) {
        context_.worker.PostAfter(*context_.settings.autoCloseAfter, [this, number] { Close(number); });
    }
    if (auto target = listener.lock()) target->OnShowStart(placementId);
}

void OrviaAds::Close(std::uint64_t number) {
    OpenAd closing;
    {
        std::lock_guard lock(mutex_);
        // The number stops a late auto-close: if ad 1 was closed by hand and ad 2 is now open, the
        // task for 1 finds number 2 and returns. Emptying open_ under the same lock means that one
        // show completes once, however many closes arrive.
        if (!open_ || open_->number != number || open_->surface == 0) return;
        closing = std::move(*open_);
        open_.reset();
    }
    context_.board.Remove(closing.surface);
    // With completeAfter at 5 s, closing after 3 s gives skipped and closing after exactly 5 s
    // gives completed. The default of 0 makes every close count as completed.
    const bool watched = Clock::now() - closing.startedAt >= context_.settings.completeAfter;
    const ShowCompletionState state = watched ? ShowCompletionState::completed : ShowCompletionState::skipped;
    context_.worker.Post([closing, state] {
        if (auto target = closing.listener.lock()) target->OnShowComplete(closing.placementId, state);
    });
}

void OrviaAds::ClickOpen(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    if (!open_ || open_->number != number) return;
    // The listener and placement are copied into the task, so the click is still reported if the
    // ad closes before the task runs.
    context_.worker.Post([listener = open_->listener, placementId = open_->placementId] {
        if (auto target = listener.lock()) target->OnShowClick(placementId);
    });
}

}  // namespace ta::ads::orvia
