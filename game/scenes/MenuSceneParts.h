#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/ui/RectTransform.h"

class MenuUI;

namespace ta {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace ta

// The pieces of the menu scene, built under the menu's canvas in draw order.
namespace menu_scene {

inline constexpr ta::Color kPanelColor{0.13f, 0.16f, 0.15f, 0.96f};
inline constexpr ta::Color kAccent{0.98f, 0.80f, 0.26f, 1};
inline constexpr ta::Color kSoftText{0.85f, 0.88f, 0.86f, 1};

// A button that plays the click sound and runs the menu's handler.
ta::Button& MenuButton(ta::Transform& parent, std::string name, std::string label, const ta::RectDef& rect,
                       MenuUI& menu, void (MenuUI::*handler)());
// An empty element that only groups others (it takes no pointer).
ta::GameObject& Group(ta::Transform& parent, std::string name, const ta::RectDef& rect = ta::RectDef::Fill());
// A framed panel with a title along its top.
ta::Image& TitledPanel(ta::Transform& parent, std::string name, std::string title, const ta::RectDef& rect);
ta::Text& Label(ta::Transform& parent, std::string name, std::string text, const ta::RectDef& rect, int size = 26);

void BuildHostPanel(ta::Transform& canvas, MenuUI& menu);
void BuildJoinPanel(ta::Transform& canvas, MenuUI& menu);
void BuildNamePanels(ta::Transform& canvas, MenuUI& menu);
void BuildTankColourPanel(ta::Transform& canvas, MenuUI& menu);
void BuildQuitConfirmation(ta::Transform& canvas, MenuUI& menu);
void BuildTutorial(ta::Transform& canvas, MenuUI& menu);

}  // namespace menu_scene
