#pragma once

#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/render/Color.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextAnchor.h"

namespace platform {

/// What the user interface draws in one frame, in order (later commands on top). Everything is in
/// screen pixels with the origin at the bottom-left. The UI system builds it in the layout phase,
/// only when a host asked for it (UiSystem::SetDrawEnabled); headless runs skip it.
///
/// Each command carries its box twice: `rect` is the box as if it were not turned (same centre,
/// same size), with `rotation` the turn about that centre in degrees counter-clockwise; `corners`
/// are the exact corners (lower-left, upper-left, upper-right, lower-right) after every turn and
/// scale of the hierarchy. A renderer without rotation can use `rect` alone.
class UiDrawList {
public:
    /// A rectangle of colour, optionally showing a picture.
    struct Quad {
        std::array<Vector2, 4> corners{};
        Rect rect;
        float rotation = 0.0f;
        Color color;
        /// The picture, or null for a plain colour.
        std::shared_ptr<const Sprite> sprite;
        /// Part of the picture's texture shown (0..1, origin bottom-left).
        Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
        /// Horizontal fill from the left (Image::Type::Filled); already applied to the corners,
        /// `rect` and `uv`, kept for the renderer's information.
        float fillAmount = 1.0f;
        /// Only the part inside `clip` is drawn when `clipped`.
        bool clipped = false;
        Rect clip;
    };

    /// A string laid out inside a box. Wrapping and line breaking happen in the renderer.
    struct TextRun {
        std::array<Vector2, 4> corners{};
        Rect rect;
        float rotation = 0.0f;
        /// UTF-8; '\n' starts a new line.
        std::string text;
        /// Em size in pixels (the control's size times the canvas scale and the hierarchy's).
        float fontSize = 0.0f;
        Color color;
        TextAnchor alignment = TextAnchor::UpperLeft;
        /// Breaks lines to fit the box's width.
        bool wrap = true;
        bool bold = false;
        bool clipped = false;
        Rect clip;
    };

    using Command = std::variant<Quad, TextRun>;

    /// Empties the list, keeping its storage.
    void Clear() { commands_.clear(); }
    void Add(Quad q) { commands_.emplace_back(std::move(q)); }
    void Add(TextRun t) { commands_.emplace_back(std::move(t)); }
    /// The commands in drawing order.
    const std::vector<Command>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }

private:
    std::vector<Command> commands_;
};

}  // namespace platform
