/*
 * Builds ready-wired UI objects from code. Element makes the object and its RectTransform under a
 * parent; the Create functions add the graphic and, for a button, input field or slider, the
 * control and its child parts. Those three and CreateCanvas work inside App::Build and hand out
 * the result through a pointer captured by reference, so the callback has to run before Build
 * returns.
 */
#include "engine/ui/UiBuild.h"

#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace ta::ui {

namespace {

GameObject& Element(Transform& parent, std::string name, const RectDef& rect) {
    GameObject& go = parent.gameObject().app().CreateGameObject(std::move(name), &parent);
    go.AddComponent<RectTransform>(rect);
    return go;
}

}  // namespace

Canvas& CreateCanvas(App& app, std::string name, int sortingOrder) {
    Canvas* canvas = nullptr;
    app.Build([&] {
        GameObject& go = app.CreateGameObject(std::move(name));
        // A root canvas gets the whole screen from UiLayout whatever this says; the rect counts
        // once the canvas is moved under another one, which it then fills.
        go.AddComponent<RectTransform>(RectDef::Fill());
        canvas = &go.AddComponent<Canvas>();
        canvas->sortingOrder = sortingOrder;
    });
    return *canvas;
}

Image& CreatePanel(Transform& parent, std::string name, Color color, const RectDef& rect) {
    auto& image = Element(parent, std::move(name), rect).AddComponent<Image>();
    image.color = color;
    return image;
}

Image& CreateImage(Transform& parent, std::string name, std::string sprite, const RectDef& rect) {
    auto& image = Element(parent, std::move(name), rect).AddComponent<Image>();
    image.sprite = std::move(sprite);
    return image;
}

Text& CreateText(Transform& parent, std::string name, std::string text, const RectDef& rect, int fontSize,
                 TextAlign alignment, Color color) {
    auto& t = Element(parent, std::move(name), rect).AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.alignment = alignment;
    t.color = color;
    return t;
}

Button& CreateButton(Transform& parent, std::string name, std::string label, const RectDef& rect) {
    Button* button = nullptr;
    parent.gameObject().app().Build([&] {
        GameObject& go = Element(parent, std::move(name), rect);
        auto& image = go.AddComponent<Image>();
        image.sprite = "ui/button.png";
        image.sliceBorder = 16;
        button = &go.AddComponent<Button>();
        button->targetGraphic = &image;
        // Inset 8 on every side: a 200 by 60 button leaves its label 184 by 44. Text is no raycast
        // target, so a press lands on the image behind it.
        CreateText(go.transform(), "Label", std::move(label), RectDef::Fill(8), 24, TextAlign::MiddleCenter,
                   Color{0.12f, 0.12f, 0.12f, 1});
    });
    return *button;
}

InputField& CreateInputField(Transform& parent, std::string name, std::string placeholder, const RectDef& rect) {
    InputField* field = nullptr;
    parent.gameObject().app().Build([&] {
        GameObject& go = Element(parent, std::move(name), rect);
        auto& image = go.AddComponent<Image>();
        image.color = Color{0.95f, 0.95f, 0.95f, 1};
        field = &go.AddComponent<InputField>();
        field->targetGraphic = &image;
        // Both texts share one inset, size and alignment, so typed text starts where the
        // placeholder did.
        field->placeholder = &CreateText(go.transform(), "Placeholder", std::move(placeholder), RectDef::Fill(10),
                                         24, TextAlign::MiddleLeft, Color{0.45f, 0.45f, 0.45f, 1});
        field->textComponent = &CreateText(go.transform(), "Text", "", RectDef::Fill(10), 24, TextAlign::MiddleLeft,
                                           Color{0.1f, 0.1f, 0.1f, 1});
    });
    return *field;
}

Slider& CreateSlider(Transform& parent, std::string name, const RectDef& rect, float minValue, float maxValue,
                     float value) {
    Slider* slider = nullptr;
    parent.gameObject().app().Build([&] {
        GameObject& go = Element(parent, std::move(name), rect);
        go.AddComponent<Image>().color = Color{0.15f, 0.15f, 0.15f, 0.8f};
        auto& area = CreatePanel(go.transform(), "Fill Area", Color::clear(), RectDef::Fill(2));
        // With the area and the fill out of raycasts, a press over them lands on the bar's own
        // image.
        area.raycastTarget = false;
        // These anchors are just a start: the slider moves anchorMax.x, and with sizeDelta 0 the
        // width is that fraction of the area, 98 of 196 at one half.
        auto& fill = CreatePanel(area.transform(), "Fill", Color{0.2f, 0.85f, 0.3f, 1},
                                 {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .sizeDelta = {0, 0}});
        fill.raycastTarget = false;
        slider = &go.AddComponent<Slider>();
        // The fill is wired first so that the setters below move it. The value comes last because
        // it is clamped to the range: 50 set while the range was still 0 to 1 would end as 1.
        slider->fillRect = fill.gameObject().GetComponent<RectTransform>();
        slider->SetMaxValue(maxValue);
        slider->SetMinValue(minValue);
        slider->SetValueWithoutNotify(value);
    });
    return *slider;
}

}  // namespace ta::ui
