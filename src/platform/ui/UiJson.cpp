/*
 * Turns JSON properties into setter calls on UI components, checking each value before it is used.
 * An Apply overload wraps its object in a Props reader, asks for the keys it knows in an order
 * fixed by the code, and ends with Finish, which rejects keys nobody asked for. Setters run as the
 * keys are read, so an exception leaves the properties handled before it applied. The Types()
 * table and ApplyAny both lead to these overloads, the first through function pointers and the
 * second through the component's dynamic type.
 */
#include "platform/ui/UiJson.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace platform {

namespace {

using nlohmann::json;

// Reads the properties of one component, remembering which keys were used so that a misspelt
// property is reported instead of silently ignored.
class Props {
public:
    // Keeps a reference to the JSON and the bare type pointer, so both must outlive the reader.
    // Refusing anything but an object here lets Find and Finish look up and walk keys without
    // testing again.
    Props(const char* type, const json& j) : type_(type), j_(j) {
        if (!j.is_object()) throw std::invalid_argument(std::string(type_) + ": properties must be a JSON object");
    }

    // The value of a key, or null when absent; marks the key as known.
    const json* Find(const char* key) {
        // Recorded before the lookup, and as a pointer, not a copy of the text; the callers here
        // pass string literals, which live long enough.
        known_.push_back(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    // Builds messages such as "Slider.value: expected a number, got true". Being noreturn, it can
    // end a function that must return a value, as ParseAlignment does.
    [[noreturn]] void Fail(const char* key, const std::string& what) const {
        throw std::invalid_argument(std::string(type_) + "." + key + ": " + what);
    }

    // Fails for any key no reader asked for ("type" is the registry's own).
    void Finish() const {
        // Must run after the last Find, since a key that is asked for later would still count as
        // unknown here.
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            if (it.key() == "type") continue;
            bool found = false;
            for (const char* k : known_)
                if (it.key() == k) found = true;
            if (!found) throw std::invalid_argument(std::string(type_) + ": unknown property '" + it.key() + "'");
        }
    }

    bool Bool(const char* key, const json& v) const {
        if (!v.is_boolean()) Fail(key, "expected true or false, got " + v.dump());
        return v.get<bool>();
    }

    float Float(const char* key, const json& v) const {
        if (!v.is_number()) Fail(key, "expected a number, got " + v.dump());
        double d = v.get<double>();
        // The range is tested while the value is still a double: 1e39 is finite there but above
        // the largest float, about 3.4e38, and converting it would be undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail(key, "number out of range: " + v.dump());
        return static_cast<float>(d);
    }

    // Both ends are accepted, so 0 and 1 are valid while 1.01 is refused, not clamped.
    float Unit(const char* key, const json& v) const {
        float f = Float(key, v);
        if (f < 0.0f || f > 1.0f) Fail(key, "expected a number from 0 to 1, got " + v.dump());
        return f;
    }

    int Int(const char* key, const json& v) const {
        // The test is on how the number is stored, not on its value: 3.0 is parsed as a
        // floating-point number and is refused, while 3 is accepted.
        if (!v.is_number_integer()) Fail(key, "expected a whole number, got " + v.dump());
        // Large unsigned values are caught before the signed read below. Otherwise
        // 18446744073709551615 would turn into -1 as an int64_t and pass the range test.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            Fail(key, "number out of range: " + v.dump());
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            Fail(key, "number out of range: " + v.dump());
        return static_cast<int>(i);
    }

    std::string String(const char* key, const json& v) const {
        if (!v.is_string()) Fail(key, "expected a string, got " + v.dump());
        return v.get<std::string>();
    }

    Vector2 Vec2(const char* key, const json& v) const {
        // The element types are tested here so that the message shows the whole array; Float then
        // checks the range of each side.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            Fail(key, "expected [x, y], got " + v.dump());
        return {Float(key, v[0]), Float(key, v[1])};
    }

    Color Colour(const char* key, const json& v) const {
        if (!v.is_string()) Fail(key, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + v.dump());
        // The parser's exception is replaced by one that names the component and the property,
        // which the parser does not know.
        try {
            return Color::FromHex(v.get<std::string>());
        } catch (const std::invalid_argument&) {
            Fail(key, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + v.dump());
        }
    }

    // The component T on the object at a slash path from the template root; empty for null
    // when `nullable`.
    template <typename T>
    Ref<T> Path(const char* key, const json& v, const UiJson::Context& ctx, bool nullable) const {
        // An empty reference goes on to the setter, so null is a value of its own and differs from
        // leaving the key out, which skips the setter. When not nullable, null fails the string
        // test below.
        if (nullable && v.is_null()) return {};
        if (!v.is_string()) Fail(key, "expected a path to an object, got " + v.dump());
        const std::string path = v.get<std::string>();
        if (!ctx.root) Fail(key, "no template root to find '" + path + "' in");
        // The empty path stands for the root itself and is answered without a search; other paths
        // are searched from the root, not from the component being configured.
        const Transform* at = path.empty() ? &ctx.root->transform() : ctx.root->transform().Find(path);
        if (!at) Fail(key, "no object at '" + path + "'");
        T* c = at->gameObject().GetComponent<T>();
        if (!c) Fail(key, "'" + path + "' has no " + T::StaticTypeName());
        return Ref<T>(c);
    }

private:
    const char* type_;
    const json& j_;
    std::vector<const char*> known_;
};

// Compares the whole name, case included, with a table where the short names are extra rows for
// the same values: "left" and "middle_left" both give MiddleLeft. Fail does not return, so an
// unmatched name cannot run off the end.
TextAnchor ParseAlignment(Props& p, const char* key, const std::string& s) {
    static const std::pair<const char*, TextAnchor> kNames[] = {
        {"upper_left", TextAnchor::UpperLeft},       {"upper_center", TextAnchor::UpperCenter},
        {"upper_right", TextAnchor::UpperRight},     {"middle_left", TextAnchor::MiddleLeft},
        {"middle_center", TextAnchor::MiddleCenter}, {"middle_right", TextAnchor::MiddleRight},
        {"lower_left", TextAnchor::LowerLeft},       {"lower_center", TextAnchor::LowerCenter},
        {"lower_right", TextAnchor::LowerRight},     {"left", TextAnchor::MiddleLeft},
        {"center", TextAnchor::MiddleCenter},        {"right", TextAnchor::MiddleRight},
        {"top", TextAnchor::UpperCenter},            {"bottom", TextAnchor::LowerCenter},
    };
    for (const auto& [name, value] : kNames)
        if (s == name) return value;
    p.Fail(key, "unknown alignment \"" + s + "\"");
}

// Works on the caller's reader instead of making its own, so the keys asked for here count as
// known when the caller runs Finish.
void ApplyGraphic(Graphic& g, Props& p) {
    if (const json* v = p.Find("color")) g.SetColor(p.Colour("color", *v));
    if (const json* v = p.Find("raycastTarget")) g.SetRaycastTarget(p.Bool("raycastTarget", *v));
}

// Shares the caller's reader in the same way as ApplyGraphic. The context is needed for
// targetGraphic alone, which is a path and may be null.
void ApplySelectable(Selectable& s, Props& p, const UiJson::Context& ctx) {
    if (const json* v = p.Find("interactable")) s.SetInteractable(p.Bool("interactable", *v));
    if (const json* v = p.Find("targetGraphic")) s.SetTargetGraphic(p.Path<Graphic>("targetGraphic", *v, ctx, true));
    if (const json* v = p.Find("normalColor")) s.SetNormalColor(p.Colour("normalColor", *v));
    if (const json* v = p.Find("pressedColor")) s.SetPressedColor(p.Colour("pressedColor", *v));
    if (const json* v = p.Find("disabledColor")) s.SetDisabledColor(p.Colour("disabledColor", *v));
}

// Builds one table row. The lambdas capture nothing, so they convert to the plain function
// pointers that Type holds, and T picks the Apply overload at compile time. The component arrives
// as a base reference, so its type is checked at run time and a mismatch throws before any
// property is read.
template <typename T>
UiJson::Type MakeType(const char* name) {
    return UiJson::Type{name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
                        [](Component& c, const json& j, const UiJson::Context& ctx) {
                            T* t = dynamic_cast<T*>(&c);
                            if (!t)
                                throw std::invalid_argument(std::string(T::StaticTypeName()) +
                                                            ": properties given to a " + c.TypeName());
                            UiJson::Apply(*t, j, ctx);
                        }};
}

}  // namespace

// The order of keys in the JSON has no effect. When a template gives both sizeDelta and offsetMin,
// the offset setter runs later and works on the rectangle left by the earlier ones.
void UiJson::Apply(RectTransform& rt, const json& props, const Context&) {
    Props p("RectTransform", props);
    if (const json* v = p.Find("anchorMin")) rt.SetAnchorMin(p.Vec2("anchorMin", *v));
    if (const json* v = p.Find("anchorMax")) rt.SetAnchorMax(p.Vec2("anchorMax", *v));
    if (const json* v = p.Find("pivot")) rt.SetPivot(p.Vec2("pivot", *v));
    if (const json* v = p.Find("anchoredPosition")) rt.SetAnchoredPosition(p.Vec2("anchoredPosition", *v));
    if (const json* v = p.Find("sizeDelta")) rt.SetSizeDelta(p.Vec2("sizeDelta", *v));
    if (const json* v = p.Find("offsetMin")) rt.SetOffsetMin(p.Vec2("offsetMin", *v));
    if (const json* v = p.Find("offsetMax")) rt.SetOffsetMax(p.Vec2("offsetMax", *v));
    if (const json* v = p.Find("clipChildren")) rt.SetClipChildren(p.Bool("clipChildren", *v));
    p.Finish();
}

void UiJson::Apply(Canvas& canvas, const json& props, const Context&) {
    Props p("Canvas", props);
    if (const json* v = p.Find("referenceResolution")) {
        Vector2 size = p.Vec2("referenceResolution", *v);
        // Zero must be refused as well as negative sides: the layout pass divides the screen size
        // by both sides to get the canvas scale.
        if (size.x <= 0.0f || size.y <= 0.0f) p.Fail("referenceResolution", "sides must be positive, got " + v->dump());
        canvas.SetReferenceResolution(size);
    }
    if (const json* v = p.Find("sortingOrder")) canvas.SetSortingOrder(p.Int("sortingOrder", *v));
    p.Finish();
}

void UiJson::Apply(Image& image, const json& props, const Context& ctx) {
    Props p("Image", props);
    ApplyGraphic(image, p);
    if (const json* v = p.Find("sprite")) {
        // Null removes the picture without needing a loader. For a key, the loader's result is
        // tested before SetSprite, so a failed load leaves the current picture in place.
        if (v->is_null()) {
            image.SetSprite(nullptr);
        } else {
            const std::string key = p.String("sprite", *v);
            if (!ctx.loadSprite) p.Fail("sprite", "no picture loader to load '" + key + "'");
            std::shared_ptr<const Sprite> sprite = ctx.loadSprite(key);
            if (!sprite) p.Fail("sprite", "no picture '" + key + "'");
            image.SetSprite(std::move(sprite));
        }
    }
    // In a template "type" names the component, so the fill kind goes there as "imageType".
    for (const char* key : {"type", "imageType"}) {
        const json* v = p.Find(key);
        if (!v) continue;
        const std::string t = p.String(key, *v);
        if (t == "simple") {
            image.SetType(Image::Type::Simple);
        } else if (t == "filled") {
            image.SetType(Image::Type::Filled);
        } else {
            p.Fail(key, "expected \"simple\" or \"filled\", got " + v->dump());
        }
    }
    if (const json* v = p.Find("fillAmount")) image.SetFillAmount(p.Unit("fillAmount", *v));
    // False is accepted and does nothing. True comes after the sprite has been handled, because
    // the native size depends on the picture.
    if (const json* v = p.Find("nativeSize"))
        if (p.Bool("nativeSize", *v)) image.SetNativeSize();
    p.Finish();
}

void UiJson::Apply(Text& text, const json& props, const Context&) {
    Props p("Text", props);
    ApplyGraphic(text, p);
    if (const json* v = p.Find("text")) text.SetText(p.String("text", *v));
    if (const json* v = p.Find("fontSize")) {
        // Read as a whole number, so 12.5 is refused by Int before the test for a positive size.
        int size = p.Int("fontSize", *v);
        if (size <= 0) p.Fail("fontSize", "expected a positive size, got " + v->dump());
        text.SetFontSize(size);
    }
    if (const json* v = p.Find("alignment")) text.SetAlignment(ParseAlignment(p, "alignment", p.String("alignment", *v)));
    if (const json* v = p.Find("wrap")) text.SetWrap(p.Bool("wrap", *v));
    if (const json* v = p.Find("bold")) text.SetBold(p.Bool("bold", *v));
    p.Finish();
}

void UiJson::Apply(Button& button, const json& props, const Context& ctx) {
    Props p("Button", props);
    ApplySelectable(button, p, ctx);
    p.Finish();
}

void UiJson::Apply(Toggle& toggle, const json& props, const Context& ctx) {
    Props p("Toggle", props);
    ApplySelectable(toggle, p, ctx);
    if (const json* v = p.Find("graphic")) toggle.SetGraphic(p.Path<Graphic>("graphic", *v, ctx, true));
    // The value is set before the group is joined, so a template holds exactly what it says.
    if (const json* v = p.Find("isOn")) toggle.SetIsOnWithoutNotify(p.Bool("isOn", *v));
    // Null hands SetGroup an empty reference. A path must lead to an object that already has its
    // ToggleGroup component, or Path throws.
    if (const json* v = p.Find("group")) toggle.SetGroup(p.Path<ToggleGroup>("group", *v, ctx, true));
    p.Finish();
}

void UiJson::Apply(ToggleGroup& group, const json& props, const Context&) {
    Props p("ToggleGroup", props);
    if (const json* v = p.Find("allowSwitchOff")) group.SetAllowSwitchOff(p.Bool("allowSwitchOff", *v));
    if (const json* v = p.Find("notifyOnReselect")) group.SetNotifyOnReselect(p.Bool("notifyOnReselect", *v));
    p.Finish();
}

void UiJson::Apply(Slider& slider, const json& props, const Context& ctx) {
    Props p("Slider", props);
    ApplySelectable(slider, p, ctx);
    // Both rectangles are handed over before the value, so the slider already has them when
    // SetValueWithoutNotify runs.
    if (const json* v = p.Find("fillRect")) slider.SetFillRect(p.Path<RectTransform>("fillRect", *v, ctx, true));
    if (const json* v = p.Find("handleRect")) slider.SetHandleRect(p.Path<RectTransform>("handleRect", *v, ctx, true));
    if (const json* v = p.Find("value")) slider.SetValueWithoutNotify(p.Unit("value", *v));
    p.Finish();
}

// The table is built on the first call and kept until the program ends, so callers may hold on to
// the reference and to pointers into it.
const std::vector<UiJson::Type>& UiJson::Types() {
    static const std::vector<Type> types = {
        MakeType<RectTransform>("RectTransform"), MakeType<Canvas>("Canvas"), MakeType<Image>("Image"),
        MakeType<Text>("Text"),                   MakeType<Button>("Button"), MakeType<Toggle>("Toggle"),
        MakeType<ToggleGroup>("ToggleGroup"),     MakeType<Slider>("Slider"),
    };
    return types;
}

// Tries the types one after another and stops at the first cast that succeeds, so a class derived
// from one of them is treated as that type. The comma runs Apply and then yields true. An
// exception from Apply passes through to the caller; false means that the properties were not
// looked at.
bool UiJson::ApplyAny(Component& component, const json& props, const Context& ctx) {
    if (auto* c = dynamic_cast<RectTransform*>(&component)) return Apply(*c, props, ctx), true;
    if (auto* c = dynamic_cast<Canvas*>(&component)) return Apply(*c, props, ctx), true;
    if (auto* c = dynamic_cast<Image*>(&component)) return Apply(*c, props, ctx), true;
    if (auto* c = dynamic_cast<Text*>(&component)) return Apply(*c, props, ctx), true;
    if (auto* c = dynamic_cast<Button*>(&component)) return Apply(*c, props, ctx), true;
    if (auto* c = dynamic_cast<Toggle*>(&component)) return Apply(*c, props, ctx), true;
    if (auto* c = dynamic_cast<ToggleGroup*>(&component)) return Apply(*c, props, ctx), true;
    if (auto* c = dynamic_cast<Slider*>(&component)) return Apply(*c, props, ctx), true;
    return false;
}

}  // namespace platform
