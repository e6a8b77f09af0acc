#pragma once
#include <algorithm>
#include <vector>

namespace ta {

class SpriteRenderer;

// The App's sprite renderers that are active and enabled, in the order they became so: what the
// world pass draws, without a search through every object each frame.
class SpriteRegistry {
public:
    void Add(SpriteRenderer& r) { visible_.push_back(&r); }
    void Remove(SpriteRenderer& r) { std::erase(visible_, &r); }
    const std::vector<SpriteRenderer*>& visible() const { return visible_; }

private:
    std::vector<SpriteRenderer*> visible_;
};

}  // namespace ta
