/*
 * Applies JSON properties to the components of a template tree, then copies the tree onto a canvas
 * and checks that the copy works as a window. The context supplies what the JSON only names: the
 * root from which object paths are resolved and a loader that turns picture keys into sprites.
 * Further cases check that bad values are refused with a message naming the property, and that the
 * table of types creates and fills components by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiJson.h"
#include "support/UiFixture.h"

using namespace platform;
using nlohmann::json;

namespace {

// Builds a small window template as the content loader will: the tree first, then the
// components' properties.
class UiJsonTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The tree is created as an asset, apart from the canvas; only its instantiated copy is
        // clicked and measured.
        root_ = GameObject::CreateAsset("win_window");
        ctx_.root = root_;
        ctx_.loadSprite = [](const std::string& key) -> std::shared_ptr<const Sprite> {
            // A single key is known. Null for the others is how the loader reports a missing
            // picture, which Apply turns into an error.
            if (key != "icons/trail1") return nullptr;
            auto s = std::make_shared<Sprite>();
            s->key = key;
            s->width = 48;
            s->height = 24;
            return s;
        };
    }

    // The object gets a bare RectTransform; a test adds further components itself, since their
    // order matters when one refers to another.
    GameObject* Child(GameObject& parent, const std::string& name) {
        GameObject* go = GameObject::CreateAsset(name);
        go->transform().SetParent(&parent.transform(), false);
        go->AddComponent<RectTransform>();
        return go;
    }

    // Only std::invalid_argument counts as a refusal: another exception passes through and fails
    // the test, and the text for no exception matches none of the expected messages.
    std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "(no error)";
    }

    GameObject* root_ = nullptr;
    UiJson::Context ctx_;
};

}  // namespace

TEST_F(UiJsonTest, PropertiesBuildAWorkingWindowFromATemplate) {
    root_->AddComponent<RectTransform>();
    GameObject* bg = Child(*root_, "bg");
    GameObject* next = Child(*bg, "next_btn");
    GameObject* label = Child(*next, "Text");
    GameObject* grid = Child(*bg, "grid");
    GameObject* item = Child(*grid, "1");
    GameObject* check = Child(*item, "Check");
    GameObject* slider = Child(*bg, "Slider");
    GameObject* fill = Child(*slider, "Fill");

    UiJson::Apply(*root_->GetComponent<RectTransform>(), json::parse(R"({"anchorMin":[0,0],"anchorMax":[1,1],
        "offsetMin":[0,0],"offsetMax":[0,0]})"), ctx_);
    UiJson::Apply(*bg->GetComponent<RectTransform>(), json::parse(R"({"anchorMin":[0,0],"anchorMax":[1,1],
        "sizeDelta":[0,0]})"), ctx_);
    // Naming the component's own type among the properties is accepted. Hanging from the middle of
    // the bottom edge, the button lies at x = 540 - 150 = 390 and y = 100.
    UiJson::Apply(*next->GetComponent<RectTransform>(), json::parse(R"({"type":"RectTransform",
        "anchorMin":[0.5,0],"anchorMax":[0.5,0],"pivot":[0.5,0],"anchoredPosition":[0,100],"sizeDelta":[300,120]})"), ctx_);
    UiJson::Apply(*next->AddComponent<Image>(), json::parse(R"({"color":"#33AA55FF","sprite":"icons/trail1"})"), ctx_);
    UiJson::Apply(*next->AddComponent<Button>(), json::parse(R"({"pressedColor":"#808080"})"), ctx_);
    // With raycastTarget off, the label does not take the pointer from the button it lies on.
    UiJson::Apply(*label->AddComponent<Text>(), json::parse(R"({"text":"Next","fontSize":48,"alignment":"center",
        "color":"#FFFFFF","wrap":false,"bold":true,"raycastTarget":false})"), ctx_);
    // The group must exist before the toggle below is filled in, because its "group" path is
    // resolved during Apply and refused if the object there has no ToggleGroup.
    UiJson::Apply(*grid->AddComponent<ToggleGroup>(), json::parse(R"({"notifyOnReselect":true})"), ctx_);
    // Likewise added ahead of the toggle, whose "graphic" path leads to this image.
    check->AddComponent<Image>();
    item->AddComponent<Image>();
    // Paths start below the root, so its own name "win_window" is not part of them. The value is
    // set although the toggle is not interactable, as that bars clicks and not code.
    UiJson::Apply(*item->AddComponent<Toggle>(), json::parse(R"({"isOn":true,"group":"bg/grid",
        "graphic":"bg/grid/1/Check","interactable":false})"), ctx_);
    fill->AddComponent<Image>();
    UiJson::Apply(*slider->AddComponent<Slider>(), json::parse(R"({"fillRect":"bg/Slider/Fill","value":0.5})"), ctx_);

    // From here on only the copy is looked at; references between components must lead to objects
    // inside it and not back into the template.
    GameObject* win = Instantiate(*root_, &canvasObject().transform());
    int clicks = 0;
    Button* button = win->transform().Find("bg/next_btn")->gameObject().GetComponent<Button>();
    button->onClick.AddListener([&] { ++clicks; });
    const RectTransform& buttonRect = *button->gameObject().GetComponent<RectTransform>();
    ClickOn(buttonRect);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(buttonRect.canvasRect(), (Rect{390, 100, 300, 120}));
    // Six digits were given, so the colour must come out fully opaque.
    EXPECT_EQ(button->pressedColor(), Color::FromHex("#808080FF"));
    EXPECT_EQ(button->gameObject().GetComponent<Image>()->sprite()->width, 48);

    const Text* text = win->transform().Find("bg/next_btn/Text")->gameObject().GetComponent<Text>();
    EXPECT_EQ(text->text(), "Next");
    EXPECT_EQ(text->fontSize(), 48);
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    EXPECT_FALSE(text->wrap());
    EXPECT_TRUE(text->bold());

    Toggle* toggle = win->transform().Find("bg/grid/1")->gameObject().GetComponent<Toggle>();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(toggle->interactable());
    // The copy's own group, found by path in the window, and not the template's.
    EXPECT_EQ(toggle->group().get(), win->transform().Find("bg/grid")->gameObject().GetComponent<ToggleGroup>());
    EXPECT_TRUE(toggle->group()->notifyOnReselect());
    EXPECT_EQ(toggle->graphic().get(), win->transform().Find("bg/grid/1/Check")->gameObject().GetComponent<Image>());

    Slider* s = win->transform().Find("bg/Slider")->gameObject().GetComponent<Slider>();
    EXPECT_EQ(s->value(), 0.5f);
    // The value has reached the fill: its right anchor stands at half the slider.
    EXPECT_EQ(s->fillRect()->anchorMax().x, 0.5f);
    EXPECT_EQ(s->fillRect().get(), win->transform().Find("bg/Slider/Fill")->gameObject().GetComponent<RectTransform>());
}

TEST_F(UiJsonTest, BadPropertiesAreRefusedByName) {
    GameObject* item = Child(*root_, "item");
    RectTransform& rt = *item->GetComponent<RectTransform>();
    // One object can hold the components for most cases, since the calls are meant to be refused.
    // It has no ToggleGroup, which the case with the path "item" relies on.
    Image& image = *item->AddComponent<Image>();
    Text& text = *item->AddComponent<Text>();
    Toggle& toggle = *item->AddComponent<Toggle>();
    Slider& slider = *Child(*root_, "slider")->AddComponent<Slider>();
    Canvas& canvasComp = *Child(*root_, "canvas")->AddComponent<Canvas>();
    // The calls are wrapped so that they run inside ErrorOf. Out-of-range numbers are refused and
    // not clamped: a value of -0.1 is an error here, though Slider::SetValue would turn such a
    // number into 0. Near misses are refused as well, such as 1 for a boolean, a font size of 12.5
    // or a misspelt key. The last two use an empty context, so the same inputs fail for want of a
    // loader or a root.
    const struct {
        std::function<void()> apply;
        const char* expected;
    } cases[] = {
        {[&] { UiJson::Apply(rt, json::parse(R"({"anchorMin":[0]})"), ctx_); }, "RectTransform.anchorMin"},
        {[&] { UiJson::Apply(rt, json::parse(R"({"pivot":"middle"})"), ctx_); }, "RectTransform.pivot"},
        {[&] { UiJson::Apply(rt, json::parse(R"({"anchorMn":[0,0]})"), ctx_); }, "unknown property 'anchorMn'"},
        {[&] { UiJson::Apply(rt, json::parse(R"([1,2])"), ctx_); }, "RectTransform: properties must be"},
        {[&] { UiJson::Apply(image, json::parse(R"({"color":"#12345"})"), ctx_); }, "Image.color"},
        {[&] { UiJson::Apply(image, json::parse(R"({"sprite":"icons/none"})"), ctx_); }, "no picture 'icons/none'"},
        {[&] { UiJson::Apply(image, json::parse(R"({"type":"sliced"})"), ctx_); }, "Image.type"},
        {[&] { UiJson::Apply(image, json::parse(R"({"fillAmount":1.5})"), ctx_); }, "Image.fillAmount"},
        {[&] { UiJson::Apply(text, json::parse(R"({"alignment":"middle"})"), ctx_); }, "unknown alignment \"middle\""},
        {[&] { UiJson::Apply(text, json::parse(R"({"fontSize":0})"), ctx_); }, "Text.fontSize"},
        {[&] { UiJson::Apply(text, json::parse(R"({"fontSize":12.5})"), ctx_); }, "Text.fontSize"},
        {[&] { UiJson::Apply(text, json::parse(R"({"text":7})"), ctx_); }, "Text.text"},
        {[&] { UiJson::Apply(toggle, json::parse(R"({"isOn":1})"), ctx_); }, "Toggle.isOn"},
        {[&] { UiJson::Apply(toggle, json::parse(R"({"group":"grid"})"), ctx_); }, "no object at 'grid'"},
        {[&] { UiJson::Apply(toggle, json::parse(R"({"group":"item"})"), ctx_); }, "'item' has no ToggleGroup"},
        {[&] { UiJson::Apply(slider, json::parse(R"({"value":-0.1})"), ctx_); }, "Slider.value"},
        {[&] { UiJson::Apply(slider, json::parse(R"({"fillRect":3})"), ctx_); }, "Slider.fillRect"},
        {[&] { UiJson::Apply(canvasComp, json::parse(R"({"referenceResolution":[0,1920]})"), ctx_); },
         "Canvas.referenceResolution"},
        {[&] { UiJson::Apply(image, json::parse(R"({"sprite":"icons/trail1"})"), UiJson::Context{}); },
         "no picture loader"},
        {[&] { UiJson::Apply(toggle, json::parse(R"({"group":"item"})"), UiJson::Context{}); }, "no template root"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf(c.apply);
        // Looks for a part of the message, so the wording around the property's name may change
        // without breaking the test.
        EXPECT_NE(message.find(c.expected), std::string::npos) << message << " / expected " << c.expected;
    }
}

TEST_F(UiJsonTest, TheTypeTableBuildsAndAppliesEveryUiType) {
    GameObject* go = Child(*root_, "any");
    for (const UiJson::Type& type : UiJson::Types()) {
        std::unique_ptr<Component> made = type.create();
        // The table's name must equal the component's own, or a template would build something
        // other than what it names.
        EXPECT_STREQ(made->TypeName(), type.name);
        if (std::string(type.name) == "RectTransform") continue;  // the object already has one
        // Ownership passes to the object; `c` is only borrowed and stays valid as long as the
        // object keeps it.
        Component* c = go->AddComponentInstance(std::move(made));
        // An empty set of properties is valid for these types, both through the table entry and
        // through ApplyAny, which finds the entry from the component.
        EXPECT_NO_THROW(type.apply(*c, json::object(), ctx_)) << type.name;
        EXPECT_TRUE(UiJson::ApplyAny(*c, json::object(), ctx_)) << type.name;
    }
    // A table entry checks the component it is handed. This depends on the table's order: entry 2
    // must be some type other than RectTransform.
    EXPECT_THROW(UiJson::Types()[2].apply(*go->GetComponent<RectTransform>(), json::object(), ctx_),
                 std::invalid_argument);
    // A component without a table entry, here the Transform, gives false and no exception, so a
    // caller can tell it from bad properties.
    EXPECT_FALSE(UiJson::ApplyAny(go->transform(), json::object(), ctx_));
}
