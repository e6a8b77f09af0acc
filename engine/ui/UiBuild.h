#pragma once
#include <string>

#include "engine/core/Color.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace ta {

class App;
class Button;
class Canvas;
class Image;
class InputField;
class Slider;
class Text;
class Transform;

// Ready-made elements for scenes built in code: each is a new object (with a RectTransform) under
// `parent`, with its parts as children, wired together; the fields stay open to change afterwards.
namespace ui {

Canvas& CreateCanvas(App& app, std::string name, int sortingOrder = 0);
// A plain coloured rect; a full-screen panel covers (and blocks the pointer to) what is under it.
Image& CreatePanel(Transform& parent, std::string name, Color color, const RectDef& rect = RectDef::Fill());
Image& CreateImage(Transform& parent, std::string name, std::string sprite, const RectDef& rect);
Text& CreateText(Transform& parent, std::string name, std::string text, const RectDef& rect, int fontSize = 24,
                 TextAlign alignment = TextAlign::MiddleCenter, Color color = Color::white());
// A button image with a centred label ("Label" child).
Button& CreateButton(Transform& parent, std::string name, std::string label, const RectDef& rect);
// A field background with its "Text" and "Placeholder" children.
InputField& CreateInputField(Transform& parent, std::string name, std::string placeholder, const RectDef& rect);
// A bar with a "Fill Area" holding the "Fill"; no handle.
Slider& CreateSlider(Transform& parent, std::string name, const RectDef& rect, float minValue, float maxValue,
                     float value);

}  // namespace ui
}  // namespace ta
