/*
 * Plays a trigger's tweens by writing interpolated values to the object's position, scale or
 * alpha. SetTrigger copies the tweens into tracks with their start values fixed, Update advances
 * one shared clock, and Apply writes every track and ends the play once all have reached their
 * end. Disabling the component in mid-play jumps to the end values through the same Apply.
 */
#include "engine/ui/Animator.h"

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ta {

namespace {

// InOut starts and ends slowly: a quarter of the time gives 0.156 of the way, half gives 0.5.
float Eased(Ease ease, float t) { return ease == Ease::InOut ? t * t * (3 - 2 * t) : t; }

}  // namespace

void Animator::AddTrigger(std::string name, std::vector<Tween> tweens) { triggers_[std::move(name)] = std::move(tweens); }

bool Animator::HasTrigger(std::string_view name) const { return triggers_.find(name) != triggers_.end(); }

void Animator::SetTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end()) {
        app().log.Warning("Animator on " + gameObject().name + ": no trigger \"" + std::string(name) + "\"");
        return;
    }
    last_ = it->first;
    tracks_.clear();
    // The group has to exist before the tracks are played, since Write skips an alpha that has no
    // CanvasGroup to hold it.
    for (const Tween& t : it->second)
        if (t.property == TweenProperty::Alpha && !gameObject().GetComponent<CanvasGroup>())
            gameObject().AddComponent<CanvasGroup>();
    // All start values are read before Apply writes anything, so a replaced play continues from
    // its current values.
    for (const Tween& t : it->second) tracks_.push_back({t, t.from ? *t.from : Read(t.property)});
    elapsed_ = 0;
    playing_ = true;
    // Shown: the start values hold from this frame on; hidden: straight to the end.
    Apply(!isActiveAndEnabled());
}

Vector2 Animator::Read(TweenProperty p) {
    switch (p) {
        case TweenProperty::Position:
            if (auto* rt = gameObject().GetComponent<RectTransform>()) return rt->anchoredPosition;
            return {};
        case TweenProperty::Scale: {
            Vector3 s = transform().localScale();
            return {s.x, s.y};
        }
        case TweenProperty::Alpha:
            if (auto* g = gameObject().GetComponent<CanvasGroup>()) return {g->alpha, 0};
            return {1, 0};
    }
    return {};
}

void Animator::Write(TweenProperty p, Vector2 v) {
    switch (p) {
        case TweenProperty::Position:
            if (auto* rt = gameObject().GetComponent<RectTransform>()) rt->anchoredPosition = v;
            break;
        case TweenProperty::Scale:
            // A tween carries only x and y, so z is written back as it was.
            transform().SetLocalScale({v.x, v.y, transform().localScale().z});
            break;
        case TweenProperty::Alpha: {
            if (auto* g = gameObject().GetComponent<CanvasGroup>()) g->alpha = v.x;
            break;
        }
    }
}

void Animator::Apply(bool toEnd) {
    bool done = true;
    for (const Track& track : tracks_) {
        const Tween& t = track.tween;
        float f = 1;
        if (!toEnd) {
            float local = elapsed_ - t.delay;
            // With a delay of 0.1 and a duration of 0.25, an elapsed time of 0.225 gives 0.5.
            // During the delay the start value is written; a zero duration jumps to the end once
            // the delay is over, without dividing by zero.
            f = local < 0 ? 0 : (t.duration > 0 ? Mathf::Clamp01(local / t.duration) : 1);
            if (f < 1) done = false;
        }
        float e = Eased(t.ease, f);
        // If two tweens drive the same property, the later one in the list overwrites the earlier
        // one, even during its own delay.
        Write(t.property, {Mathf::LerpUnclamped(track.from.x, t.to.x, e), Mathf::LerpUnclamped(track.from.y, t.to.y, e)});
    }
    // A trigger without tweens gets here at once and stops playing.
    if (done) {
        playing_ = false;
        tracks_.clear();
    }
}

void Animator::Update() {
    if (!playing_) return;
    elapsed_ += static_cast<float>(app().time.deltaTime);
    Apply(false);
}

void Animator::OnDisable() {
    if (playing_) Apply(true);
}

}  // namespace ta
