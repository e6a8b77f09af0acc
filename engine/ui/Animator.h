#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ta {

enum class TweenProperty {
    Position,  // the RectTransform's anchoredPosition
    Scale,     // the Transform's local scale, x and y
    Alpha,     // a CanvasGroup's alpha (x) on the animator's object, added by the trigger when missing
};

enum class Ease { Linear, InOut };

// One property moving to a value over a time, after an optional delay.
struct Tween {
    TweenProperty property = TweenProperty::Position;
    std::optional<Vector2> from;  // none: from the value it has when the trigger is set
    Vector2 to;
    float duration = 0.25f;
    float delay = 0;
    Ease ease = Ease::InOut;
};

// Plays named short animations of its own object when a trigger is set: the scene registers the
// triggers, the game sets them by name. A new trigger takes over from the one playing, from where the
// values are. An animator that is hidden does not animate: a trigger set while hidden, or a play cut
// short by hiding, puts the values at their end at once, so the element shows in the state asked for.
class Animator final : public Component {
public:
    void AddTrigger(std::string name, std::vector<Tween> tweens);
    bool HasTrigger(std::string_view name) const;
    // An unknown name is logged as a warning and changes nothing.
    void SetTrigger(std::string_view name);

    bool isPlaying() const { return playing_; }
    const std::string& lastTrigger() const { return last_; }

    void Update() override;
    void OnDisable() override;

private:
    struct Track {
        Tween tween;
        Vector2 from;
    };
    Vector2 Read(TweenProperty p);
    void Write(TweenProperty p, Vector2 v);
    void Apply(bool toEnd);

    std::map<std::string, std::vector<Tween>, std::less<>> triggers_;
    std::vector<Track> tracks_;
    std::string last_;
    float elapsed_ = 0;
    bool playing_ = false;
};

}  // namespace ta
