#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ta {
class Button;
}

// Scrolls the server list a row at a time: of the rows under `content`, only the `visibleRows` from
// the first one in view are shown, so however many lobbies are listed the rows stay inside the list.
// The up and down buttons are locked when no row is out of view that way.
class ServerListScroll : public ta::Component {
public:
    ta::Ref<ta::GameObject> content;
    int visibleRows = 4;
    ta::Ref<ta::Button> upBtn;
    ta::Ref<ta::Button> downBtn;

    void ScrollUp();
    void ScrollDown();
    // The rows are rebuilt with every refresh; each frame shows the window again.
    void LateUpdate() override;
    int firstShown() const { return first_; }

private:
    void Apply();

    int first_ = 0;
};
