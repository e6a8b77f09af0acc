#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

// The animated text of the loading panel. The panel's object must be active when its scene loads:
// the first start hides it, so a panel first shown later would be hidden again at once.
class LoadingPanel : public ta::Component {
public:
    LoadingPanel() { wantsUpdate = false; }

    ta::Ref<ta::Text> loadingText;

    void Start() override;
    void OnEnable() override;

private:
    ta::Routine LoadingText();
};
