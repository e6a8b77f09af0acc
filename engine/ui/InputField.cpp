/*
 * Edits one line of UTF-8 text at a caret counted in bytes. Typed and pasted text passes through
 * OneLine, and InsertText and the deleting keys go through Edit, which stores text and caret
 * before Changed refreshes the shown texts and tells the listeners. The caret is put back on a
 * character boundary whenever the text or the position is set. Focus is held jointly with
 * UiSystem: activating and deactivating ask it to move the focus, and EndEdit clears the flag
 * here.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/render/Fonts.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

namespace ta {

namespace {

// Bytes of the form 10xxxxxx continue a UTF-8 character and cannot start one.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back over one whole character: in "aé", which takes three bytes, the step from 3 leads to
// 1.
size_t PreviousBoundary(const std::string& s, size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && IsContinuation(s[at])) --at;
    return at;
}

size_t NextBoundary(const std::string& s, size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && IsContinuation(s[at])) ++at;
    return at;
}

// Clamps to the end and otherwise moves back to the start of a character cut in two; a position
// already on a boundary stays. In "aé" position 2 becomes 1.
size_t Boundary(const std::string& s, size_t at) {
    if (at >= s.size()) return s.size();
    while (at > 0 && IsContinuation(s[at])) --at;
    return at;
}

// The length of the well-formed UTF-8 character that starts at `at` (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when the bytes there are not one.
size_t Utf8CharLength(std::string_view s, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;  // the range of the second byte, which rules out what is not allowed
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // After E0 a second byte below A0 would make an overlong form, and after ED one above 9F
        // would make a surrogate.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a character cut off at the end is refused before its missing
    // bytes are read.
    if (at + n > s.size() || byte(at + 1) < lo || byte(at + 1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (!IsContinuation(s[at + i])) return 0;
    return n;
}

// A field holds one line of text: pasted or typed line breaks and tabs become spaces, other control
// bytes go, and so do bytes that are not UTF-8 (a paste from a program that put Latin-1 or a cut
// character on the clipboard), which the caret and Backspace could not step over as characters.
std::string OneLine(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        char c = in[i];
        auto u = static_cast<unsigned char>(c);
        size_t n = Utf8CharLength(in, i);
        // Only the one bad byte is skipped, so reading resumes with the next: E9 followed by "t"
        // keeps the "t".
        if (n == 0) {
            ++i;
            continue;
        }
        // Each break is replaced by itself, so a CR LF pair leaves two spaces.
        if (c == '\n' || c == '\r' || c == '\t')
            out.push_back(' ');
        else if (n > 1 || (u >= 0x20 && u != 0x7F))
            out.append(in.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    // Brings the shown text and the placeholder in line with the text set so far, without telling
    // listeners.
    Changed(false);
}

void InputField::SetText(std::string value) {
    // An unchanged value stops here, so a listener that sets the same text again does not start a
    // loop.
    if (value == text_) return;
    text_ = std::move(value);
    caret_ = Boundary(text_, caret_);
    Changed(true);
}

void InputField::SetTextWithoutNotify(std::string value) {
    text_ = std::move(value);
    caret_ = Boundary(text_, caret_);
    Changed(false);
}

void InputField::SetCaretPosition(size_t bytes) {
    caret_ = Boundary(text_, bytes);
    blinkStart_ = app().time.frameTime;
}

// The displayed texts are updated before the listeners run, so a listener sees the field in its
// new state.
void InputField::Changed(bool notify) {
    if (auto* t = textComponent.get()) t->text = text_;
    if (auto* p = placeholder.get()) p->SetEnabled(text_.empty());
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::Edit(std::string value, size_t caret) {
    bool changed = value != text_;
    text_ = std::move(value);
    caret_ = Boundary(text_, caret);
    // Restarting the blink makes the caret visible right after an edit, even one that leaves the
    // text the same.
    blinkStart_ = app().time.frameTime;
    if (changed) Changed(true);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    // The flag is set before UiSystem is told, so a repeated call returns at the top.
    focused_ = true;
    caret_ = text_.size();
    blinkStart_ = app().time.frameTime;
    app().Get<UiSystem>().Focus(this);
}

// Leaves focused_ alone: the flag is cleared by EndEdit, which the UI calls as the focus moves
// away.
void InputField::DeactivateInputField() {
    if (!focused_) return;
    app().Get<UiSystem>().Focus(nullptr);
}

void InputField::EndEdit() {
    if (!focused_) return;
    // Cleared before the listeners run, so one that deactivates the field again does nothing and
    // onEndEdit does not fire twice for one edit.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnInteractableChanged() {
    if (!interactable()) DeactivateInputField();
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::InsertText(std::string_view utf8) {
    if (!focused_) return;
    std::string add = OneLine(utf8);
    if (add.empty()) return;
    std::string next = text_;
    next.insert(caret_, add);
    // The caret moves by the cleaned text's byte count, not by the length of the raw input.
    Edit(std::move(next), caret_ + add.size());
}

void InputField::HandleKey(const SDL_Keysym& key) {
    if (!focused_) return;
    switch (key.sym) {
        case SDLK_BACKSPACE:
            if (caret_ > 0) {
                // Removes the whole character before the caret, however many bytes it takes.
                size_t from = PreviousBoundary(text_, caret_);
                Edit(text_.substr(0, from) + text_.substr(caret_), from);
            }
            break;
        case SDLK_DELETE:
            // The caret keeps its byte position, because only text after it goes.
            if (caret_ < text_.size()) Edit(text_.substr(0, caret_) + text_.substr(NextBoundary(text_, caret_)), caret_);
            break;
        case SDLK_LEFT: SetCaretPosition(PreviousBoundary(text_, caret_)); break;
        case SDLK_RIGHT: SetCaretPosition(NextBoundary(text_, caret_)); break;
        case SDLK_HOME: SetCaretPosition(0); break;
        case SDLK_END: SetCaretPosition(text_.size()); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        // Escape ends the editing just as Return does; the typed text stays and is not rolled
        // back.
        case SDLK_ESCAPE: DeactivateInputField(); break;
        case SDLK_v:
            if ((key.mod & KMOD_CTRL) && SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
                char* clip = SDL_GetClipboardText();
                std::string pasted = clip ? clip : "";
                // SDL hands over the clipboard text as the caller's own copy, to be released with
                // SDL_free once it is in the string.
                SDL_free(clip);
                InsertText(pasted);
            }
            break;
        default: break;
    }
}

void InputField::RecordCaret(const UiLayout& layout, Fonts& fonts, DrawList& out) const {
    const Text* t = textComponent.get();
    if (!focused_ || !t) return;
    double phase = (app().time.frameTime - blinkStart_) * std::max(0.0f, caretBlinkRate);
    // The caret shows in the first half of each blink: at a rate of 1 it is visible at 0.3 seconds
    // and hidden at 0.7. A rate of 0 or less keeps it steady.
    if (caretBlinkRate > 0 && phase - std::floor(phase) >= 0.5) return;
    const UiNode* node = layout.Find(t->gameObject());
    if (!node) return;
    const ScreenRect& r = node->placement.rect;
    int px = Text::PixelSize(t->fontSize, node->placement.pixelScale);
    // Placed as the renderer places the text: its measured box aligned in the text's rect.
    TextExtent full = fonts.Measure(text_, px);
    float before = static_cast<float>(fonts.Measure(std::string_view(text_).substr(0, caret_), px).w);
    // When the measurement gives no height, the pixel size stands in, so the caret still has a
    // height.
    float lineH = static_cast<float>(full.h > 0 ? full.h : px);
    float x = r.x + before;
    float y = r.y;
    switch (t->alignment) {
        case TextAlign::UpperCenter: case TextAlign::MiddleCenter: case TextAlign::LowerCenter:
            // In a rect 200 wide, a text 80 wide starts 60 in, and the caret shifts with it.
            x += (r.w - static_cast<float>(full.w)) / 2; break;
        case TextAlign::UpperRight: case TextAlign::MiddleRight: case TextAlign::LowerRight:
            x += r.w - static_cast<float>(full.w); break;
        default: break;
    }
    switch (t->alignment) {
        case TextAlign::MiddleLeft: case TextAlign::MiddleCenter: case TextAlign::MiddleRight:
            y += (r.h - lineH) / 2; break;
        case TextAlign::LowerLeft: case TextAlign::LowerCenter: case TextAlign::LowerRight:
            y += r.h - lineH; break;
        default: break;
    }
    DrawCommand c;
    c.kind = DrawCommand::Kind::Rect;
    // At least one pixel wide, so a small canvas scale does not make the caret vanish.
    c.rect = {x, y, std::max(1.0f, caretWidth * node->placement.pixelScale), lineH};
    c.color = caretColor;
    // The caret fades together with the canvas groups above the text.
    c.color.a *= node->placement.alpha;
    out.Add(std::move(c));
}

}  // namespace ta
