#include "platform/content/EngineComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentStore.h"
#include "platform/content/PropertyReader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Picture.h"
#include "platform/scene/Camera.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiJson.h"

namespace platform {

namespace {

template <typename C>
void ColliderCommon(ComponentRegistry::Builder<C>& b) {
    b.Property("center", &C::center).Property("isTrigger", &C::isTrigger);
}

// A [x, y, z, w] value (colours as four numbers or "#RRGGBBAA", scale or position as three).
Vector4 ReadVector4(const TemplateContext::Json& j, TemplateContext& ctx) {
    if (j.is_string()) {
        Color c = detail::ReadColor(j, ctx);
        return {c.r, c.g, c.b, c.a};
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) ctx.Fail("expected [x, y, z] or [x, y, z, w]");
    Vector4 v{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return v;
}

// Pictures for UI sprites come from the current content store, which outlives every template.
std::shared_ptr<const Sprite> LoadSprite(const std::string& key) {
    Picture* picture = ContentStore::Current().LoadPicture(key);
    if (!picture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->key = key;
    sprite->width = picture->width;
    sprite->height = picture->height;
    sprite->texture = std::shared_ptr<const Picture>(std::shared_ptr<const Picture>(), picture);
    return sprite;
}

void RegisterUi(ComponentRegistry& registry) {
    for (const UiJson::Type& ui : UiJson::Types()) {
        ComponentRegistry::Type& type = registry.Register(ui.name, ui.create);
        auto apply = ui.apply;
        type.applyObject = [apply](Component& c, const TemplateContext::Json& props, GameObject& root,
                                   TemplateContext&) {
            UiJsonContext uctx;
            uctx.root = &root;
            uctx.loadSprite = LoadSprite;
            apply(c, props, uctx);
        };
    }
}

}  // namespace

void RegisterEngineComponents(ComponentRegistry& registry) {
    Camera::RegisterType(registry);

    auto box = registry.Register<BoxCollider>().Property("size", &BoxCollider::size);
    ColliderCommon(box);
    auto sphere = registry.Register<SphereCollider>().Property("radius", &SphereCollider::radius);
    ColliderCommon(sphere);
    auto capsule = registry.Register<CapsuleCollider>()
                       .Property("radius", &CapsuleCollider::radius)
                       .Property("height", &CapsuleCollider::height)
                       .Property("direction", &CapsuleCollider::direction);
    ColliderCommon(capsule);
    registry.Register<Rigidbody>()
        .Property("mass", &Rigidbody::mass)
        .Property("drag", &Rigidbody::drag)
        .Property("angularDrag", &Rigidbody::angularDrag)
        .Property("useGravity", &Rigidbody::useGravity)
        .Property("isKinematic", &Rigidbody::isKinematic)
        .Custom("constraints", [](Rigidbody& r, const TemplateContext::Json& j, TemplateContext& ctx) {
            r.constraints = static_cast<RigidbodyConstraints>(detail::ReadInt(j, ctx));
        });

    registry.Register<AudioSource>().Property("volume", &AudioSource::volume);

    registry.Register<TweenAnimation>()
        .Enum("kind", &TweenAnimation::kind,
              {{"localScale", TweenAnimation::Kind::LocalScale},
               {"localPosition", TweenAnimation::Kind::LocalPosition},
               {"color", TweenAnimation::Kind::Color},
               {"alpha", TweenAnimation::Kind::Alpha}})
        .Custom("from", [](TweenAnimation& t, const TemplateContext::Json& j,
                           TemplateContext& ctx) { t.from = ReadVector4(j, ctx); })
        .Custom("to", [](TweenAnimation& t, const TemplateContext::Json& j,
                         TemplateContext& ctx) { t.to = ReadVector4(j, ctx); })
        .Property("duration", &TweenAnimation::duration)
        .Custom("ease",
                [](TweenAnimation& t, const TemplateContext::Json& j, TemplateContext& ctx) {
                    if (!ParseEase(detail::ReadString(j, ctx), t.ease)) ctx.Fail("unknown ease");
                })
        .Property("loops", &TweenAnimation::loops)
        .Enum("loopType", &TweenAnimation::loopType, {{"restart", LoopType::Restart}, {"yoyo", LoopType::Yoyo}})
        .Property("playOnEnable", &TweenAnimation::playOnEnable)
        .Property("useRealTime", &TweenAnimation::useRealTime);

    RegisterUi(registry);
}

}  // namespace platform
