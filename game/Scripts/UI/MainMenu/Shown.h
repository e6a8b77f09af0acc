#pragma once
#include "engine/core/GameObject.h"

// Showing and hiding the menus' scene objects; an absent one is left alone.
namespace menu_panels {

inline void Show(const ta::Ref<ta::GameObject>& object, bool show) {
    if (ta::GameObject* o = object.get()) o->SetActive(show);
}

inline bool Shown(const ta::Ref<ta::GameObject>& object) {
    const ta::GameObject* o = object.get();
    return o != nullptr && o->activeSelf();
}

}  // namespace menu_panels
