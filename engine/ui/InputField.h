#pragma once
#include <SDL.h>

#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace ta {

struct DrawList;
class Fonts;
class Text;
class UiLayout;

// A one-line text field. A click on it, while interactable, starts editing: SDL text input is typed in at
// the caret, with Backspace, Delete, Left, Right, Home, End and Ctrl+V; Return, Escape, a press elsewhere,
// locking it or hiding it ends the editing. A locked field keeps its text and takes no press.
class InputField final : public Selectable {
public:
    // The texts that show the field's text and, while it is empty, the placeholder; children of the field.
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Color caretColor{0.2f, 0.2f, 0.2f, 1};
    float caretWidth = 2;       // in canvas units
    float caretBlinkRate = 1;   // blinks per second

    const std::string& text() const { return text_; }
    // Also what the texts show; onValueChanged hears of a change.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    // After that many bytes of the text, on a character boundary.
    size_t caretPosition() const { return caret_; }
    void SetCaretPosition(size_t bytes);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;  // the text when editing ends

    // Editing input, sent by the UI to the focused field.
    void InsertText(std::string_view utf8);
    void HandleKey(const SDL_Keysym& key);

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEvent&) override { ActivateInputField(); }

    // Draws the caret over the field's text while it is focused and the blink shows it.
    void RecordCaret(const UiLayout& layout, Fonts& fonts, DrawList& out) const;

protected:
    void OnInteractableChanged() override;

private:
    friend class UiSystem;
    void Changed(bool notify);
    void Edit(std::string value, size_t caret);
    void EndEdit();  // called by the UI when the focus moves away

    std::string text_;
    size_t caret_ = 0;
    bool focused_ = false;
    double blinkStart_ = 0;
};

}  // namespace ta
