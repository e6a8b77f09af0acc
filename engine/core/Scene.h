#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace ta {

class App;
class GameObject;

// A loaded scene: its root objects in creation order.
class Scene {
public:
    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }

private:
    friend class App;
    std::string name_;
    int handle_ = 0;
    bool loaded_ = true;
    std::vector<GameObject*> roots_;
};

// Builds a scene's objects. Runs inside a build: Awake/OnEnable of what it makes come after it returns,
// so a builder may set components' fields before they wake.
using SceneBuilder = std::function<void(App&)>;

enum class LoadSceneMode { Single, Additive };

// A template of objects. The builder fills the new root object (named after the template); fields it sets
// are in place before Awake. The id is a stable hash of the name, the same in every process.
struct Prefab {
    std::string name;
    uint32_t id = 0;
    std::function<void(GameObject& root)> build;
};

uint32_t StableHash(std::string_view text);

}  // namespace ta
