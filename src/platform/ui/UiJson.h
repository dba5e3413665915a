#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class Button;
class Canvas;
class Component;
class GameObject;
class Image;
class RectTransform;
class Slider;
struct Sprite;
class Text;
class Toggle;
class ToggleGroup;

/// What UiJson::Apply needs besides the properties.
struct UiJsonContext {
    /// Root of the template being built; paths start here. Null: every path is refused.
    const GameObject* root = nullptr;
    /// Loads a picture by key (the resource manager); returns null when there is none.
    /// Unset: every "sprite" property is refused.
    std::function<std::shared_ptr<const Sprite>(const std::string& key)> loadSprite;
};

/// Applies the properties of the UI components from a template's JSON, for the content
/// registry. Each Apply takes the component's property object (a "type" key is ignored); a
/// property left out keeps its current value. A bad value or an unknown property throws
/// std::invalid_argument naming the component type and the property.
///
/// Properties (vectors are [x, y] arrays, colours "#RRGGBB" or "#RRGGBBAA", object references
/// slash paths from the template root, "" for the root itself):
/// - RectTransform: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, offsetMin,
///   offsetMax (applied after the others), clipChildren.
/// - Canvas: referenceResolution, sortingOrder.
/// - Image: color, raycastTarget, sprite (picture key, or null), type or imageType ("simple",
///   "filled"; templates write imageType, since their "type" key names the component),
///   fillAmount (0..1), nativeSize (true: SetNativeSize after the picture is set).
/// - Text: color, raycastTarget, text, fontSize (> 0), alignment, wrap, bold. Alignment is one of
///   "upper_left", "upper_center", "upper_right", "middle_left", "middle_center", "middle_right",
///   "lower_left", "lower_center", "lower_right", or the short "left", "center", "right", "top",
///   "bottom" (middle or centre on the other axis).
/// - Button, Toggle, Slider: interactable, targetGraphic (path), normalColor, pressedColor,
///   disabledColor; Toggle also isOn, graphic (path to the check mark), group (path to the
///   object with the ToggleGroup, or null); Slider also value (0..1), fillRect, handleRect
///   (paths to objects with a RectTransform).
/// - ToggleGroup: allowSwitchOff, notifyOnReselect.
///
/// Paths are resolved when Apply runs, so the whole object tree must exist by then.
class UiJson {
public:
    /// What Apply needs besides the properties.
    using Context = UiJsonContext;

    /// A UI component type as the registry sees it.
    struct Type {
        /// The type name used in templates ("Image").
        const char* name;
        /// Makes a component with default settings.
        std::unique_ptr<Component> (*create)();
        /// Applies properties; the component must be of this type.
        void (*apply)(Component&, const nlohmann::json&, const Context&);
    };

    static void Apply(RectTransform& rt, const nlohmann::json& props, const Context& ctx = {});
    static void Apply(Canvas& canvas, const nlohmann::json& props, const Context& ctx = {});
    static void Apply(Image& image, const nlohmann::json& props, const Context& ctx = {});
    static void Apply(Text& text, const nlohmann::json& props, const Context& ctx = {});
    static void Apply(Button& button, const nlohmann::json& props, const Context& ctx = {});
    static void Apply(Toggle& toggle, const nlohmann::json& props, const Context& ctx = {});
    static void Apply(ToggleGroup& group, const nlohmann::json& props, const Context& ctx = {});
    static void Apply(Slider& slider, const nlohmann::json& props, const Context& ctx = {});

    /// Every UI component type: RectTransform, Canvas, Image, Text, Button, Toggle, ToggleGroup,
    /// Slider.
    static const std::vector<Type>& Types();
    /// Applies properties to any UI component by its type; false when it is not one of Types().
    static bool ApplyAny(Component& component, const nlohmann::json& props, const Context& ctx = {});
};

}  // namespace platform
