#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Turns the tutorial's two pages.
class TutorialMenu : public ta::Component {
public:
    TutorialMenu() { wantsUpdate = false; }

    ta::Ref<ta::GameObject> panel1;
    ta::Ref<ta::GameObject> panel2;

    // From the first page to the second.
    void Panel1Btn();
    // From the second page back to the first.
    void Panel2Btn();
};
