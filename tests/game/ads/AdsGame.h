#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "game/Ads/AdsContext.h"
#include "game/Shell/GlobalCanvas.h"
#include "game/Shell/Instance.h"
#include "game/Shell/InternetChecker.h"
#include "tests/support/TestApp.h"

namespace ads_test {

// Exact in binary, so sums of frames land on whole seconds.
constexpr double kFrame = 0.125;

// A game with what the ad components need around them and nothing else: the global canvas with its
// two panels and a connectivity watchdog that probes nothing, both kept across loads, and the scenes
// "Menu" and "Other", built by what the test puts into `menu` and `other`. The SDKs run in test mode
// with every delay zero, their threads real; the App runs on the virtual clock.
struct AdsGame {
    std::unique_ptr<ta::App> app = ta::test::MakeApp("ads");
    std::shared_ptr<ta::CaptureSink> log = ta::test::Capture(*app);
    std::function<void(ta::App&)> menu = [](ta::App&) {};
    std::function<void(ta::App&)> other = [](ta::App&) {};
    GlobalCanvas* canvas = nullptr;
    InternetChecker* watchdog = nullptr;

    AdsGame() {
        auto& ads = AdsContext::Of(*app);
        ads.mobileSettings.initDelay = ads.mobileSettings.loadDelay = ads.mobileSettings.showDelay = {};
        ads.orviaSettings.initDelay = ads.orviaSettings.loadDelay = ads.orviaSettings.showDelay = {};
        app->RegisterScene("Menu", [this](ta::App& a) { menu(a); });
        app->RegisterScene("Other", [this](ta::App& a) { other(a); });
    }
    ~AdsGame() {
        // The SDKs stop with the App; the App goes first, while the test's lambdas still exist.
        app.reset();
    }
    AdsGame(const AdsGame&) = delete;
    AdsGame& operator=(const AdsGame&) = delete;

    ta::ads::mobile::MobileAdsSettings& mobile() { return AdsContext::Of(*app).mobileSettings; }
    ta::ads::orvia::OrviaSettings& orvia() { return AdsContext::Of(*app).orviaSettings; }

    // The kept objects, then `first` loaded; nothing stepped yet.
    void Boot(const std::string& first = "Menu") {
        ta::App::Scope scope(*app);
        app->Build([&] {
            ta::GameObject& overlay = app->CreateGameObject("GlobalCanvas");
            canvas = &overlay.AddComponent<GlobalCanvas>();
            ta::GameObject& loading = app->CreateGameObject("LoadingScreenPanel", &overlay.transform());
            ta::GameObject& black = app->CreateGameObject("BlackScreenPanel", &overlay.transform());
            loading.SetActive(false);
            black.SetActive(false);
            canvas->loadingScreenPanel = &loading;
            canvas->blackScreenPanel = &black;
            ta::GameObject& checker = app->CreateGameObject("InternetChecker");
            watchdog = &checker.AddComponent<InternetChecker>();
            // Never probes: the test says whether the device is online.
            watchdog->SetEnabled(false);
            app->DontDestroyOnLoad(overlay);
            app->DontDestroyOnLoad(checker);
        });
        InstanceSlot<InternetChecker>::Write(*watchdog);
        app->LoadSceneNow(first);
    }

    bool loadingShown() const { return canvas->loadingScreenPanel->activeSelf(); }
    bool blackShown() const { return canvas->blackScreenPanel->activeSelf(); }

    void Step(double dt = kFrame) { app->Step(dt); }
    void Advance(double seconds) { ta::test::StepFor(seconds, kFrame, *app); }

    // Frames of no length, with real time between them for the SDKs' threads, until done() holds;
    // false after 10 s of real time.
    bool Settle(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto holds = [&] {
            ta::App::Scope scope(*app);
            return done();
        };
        while (!holds()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app->Step(0);
        }
        return true;
    }
    // Real time only, no frame: for what the SDKs' threads do on their own.
    bool WaitFor(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool SettleLog(ta::LogLevel level, const std::string& part, int count = 1) {
        return Settle([&] { return log->Count(level, part) >= count; });
    }
    // Gives the SDK threads real time while nothing is expected, to show that nothing comes.
    void Quiet(int milliseconds = 30) {
        for (int i = 0; i < milliseconds; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app->Step(0);
        }
    }

    template <class F>
    auto Within(F&& fn) {
        ta::App::Scope scope(*app);
        return fn();
    }
    int Count(const std::string& part, ta::LogLevel level = ta::LogLevel::Info) const {
        return log->Count(level, part);
    }
    // The texts of the log entries that contain one of the parts, in order.
    std::vector<std::string> Lines(const std::vector<std::string>& parts) const {
        std::vector<std::string> out;
        for (const auto& e : log->Entries())
            for (const auto& p : parts)
                if (e.text.find(p) != std::string::npos) {
                    out.push_back(e.text);
                    break;
                }
        return out;
    }
};

}  // namespace ads_test
