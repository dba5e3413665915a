/*
 * Fills a ComponentRegistry with the component types that templates can name, tying each JSON key
 * to a member pointer, a table of enum names or a small reader lambda. RegisterEngineComponents is
 * the way in: it sets up the camera, colliders, body, audio and tweens, then hands over to
 * RegisterUi and RegisterRender. The lambdas get a live component and its JSON, so they do their
 * work when a template is applied, not during registration. They convert values with the detail
 * readers and report bad input through the TemplateContext. Models, pictures and sprites come from
 * whichever ContentStore is current at that time.
 */
#include "platform/content/EngineComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentStore.h"
#include "platform/content/PropertyReader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Picture.h"
#include "platform/render/SkySettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Camera.h"
#include "platform/slicing/AsyncSliceable.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiJson.h"

namespace platform {

namespace {

// Adds the keys that the three collider types share to a builder that already holds the collider's
// own ones. It is a template over C because it takes &C::center and &C::isTrigger, so it compiles
// only for types that have both members.
template <typename C>
void ColliderCommon(ComponentRegistry::Builder<C>& b) {
    b.Property("center", &C::center).Property("isTrigger", &C::isTrigger);
}

// A [x, y, z, w] value (colours as four numbers or "#RRGGBBAA", scale or position as three).
Vector4 ReadVector4(const TemplateContext::Json& j, TemplateContext& ctx) {
    // A string is taken as a colour, and its r, g, b and a land in x, y, z and w.
    if (j.is_string()) {
        Color c = detail::ReadColor(j, ctx);
        return {c.r, c.g, c.b, c.a};
    }
    // The size is checked before indexing, so j[0] to j[2] exist below. With three numbers w
    // becomes 1: [1, 2, 3] gives (1, 2, 3, 1), which for a colour means full alpha.
    if (!j.is_array() || j.size() < 3 || j.size() > 4) ctx.Fail("expected [x, y, z] or [x, y, z, w]");
    Vector4 v{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return v;
}

// Pictures for UI sprites are shared with the current content store.
std::shared_ptr<const Sprite> LoadSprite(const std::string& key) { return ContentStore::Current().LoadSprite(key); }

// The UI types come from UiJson's own table instead of a builder chain, so a type added to that
// table is registered here without a change to this function. Each one receives its whole property
// object in a single applyObject call rather than key by key.
void RegisterUi(ComponentRegistry& registry) {
    for (const UiJson::Type& ui : UiJson::Types()) {
        ComponentRegistry::Type& type = registry.Register(ui.name, ui.create);
        // Copied into a local so that the lambda captures the function itself and keeps no
        // reference to the loop's table entry.
        auto apply = ui.apply;
        // The TemplateContext parameter is left unnamed because UI properties are read with a
        // UiJsonContext, built afresh for each component.
        type.applyObject = [apply](Component& c, const TemplateContext::Json& props, GameObject& root,
                                   TemplateContext&) {
            UiJsonContext uctx;
            uctx.root = &root;
            // LoadSprite asks for ContentStore::Current() each time it is called, so the store in
            // use when the sprite is loaded counts, not the one in use at registration.
            uctx.loadSprite = LoadSprite;
            apply(c, props, uctx);
        };
    }
}

// A material written as an object {"color", "texture", "lit", "transparent", "emission", "gloss"}.
Material ReadMaterial(const TemplateContext::Json& j, TemplateContext& ctx) {
    // Reading starts from a default Material, so a key that the object leaves out keeps the
    // default and does not inherit from the material being replaced.
    if (!j.is_object()) ctx.Fail("expected a material object");
    Material m;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // The scope lives until the end of this pass of the loop, so a failure in any reader below
        // is raised while the context is inside this key.
        auto scope = ctx.Enter(it.key());
        const std::string& k = it.key();
        if (k == "color") {
            m.color = detail::ReadColor(it.value(), ctx);
        } else if (k == "texture") {
            m.texture = ContentStore::Current().SharedPicture(detail::ReadString(it.value(), ctx));
        } else if (k == "lit") {
            m.lit = detail::ReadBool(it.value(), ctx);
        } else if (k == "transparent") {
            m.transparent = detail::ReadBool(it.value(), ctx);
        } else if (k == "emission") {
            m.emission = detail::ReadColor(it.value(), ctx);
        } else if (k == "gloss") {
            m.gloss = detail::ReadFloat(it.value(), ctx);
        } else {
            // A misspelt key such as "colour" stops the load here instead of being silently
            // ignored.
            ctx.Fail("unknown material property \"" + k + "\"");
        }
    }
    return m;
}

// Registers what is drawn or affects drawing. Plain values are bound straight to members; the
// Custom entries are for values that need a lookup in the content store, a nested object or a
// write to a member of a member.
void RegisterRender(ComponentRegistry& registry) {
    // A mesh can be asked for in two ways: "primitive" sets its own member, while "model" loads by
    // key and stores the result in mesh.
    registry.Register<MeshFilter>()
        .Property("primitive", &MeshFilter::primitive)
        .Custom("model", [](MeshFilter& f, const TemplateContext::Json& j, TemplateContext& ctx) {
            f.mesh = ContentStore::Current().LoadModel(detail::ReadString(j, ctx));
        });
    // "material" and "cutMaterial" assign a whole new Material, while the short keys change one
    // field of the material already there. When a template uses both forms, a short key counts
    // only if it is applied after the object, since the object's assignment replaces every field.
    // Of the short keys only "cutColor" touches cutMaterial; the others write to material.
    registry.Register<MeshRenderer>()
        .Custom("material", [](MeshRenderer& r, const TemplateContext::Json& j,
                               TemplateContext& ctx) { r.material = ReadMaterial(j, ctx); })
        .Custom("cutMaterial", [](MeshRenderer& r, const TemplateContext::Json& j,
                                  TemplateContext& ctx) { r.cutMaterial = ReadMaterial(j, ctx); })
        .Custom("color", [](MeshRenderer& r, const TemplateContext::Json& j,
                            TemplateContext& ctx) { r.material.color = detail::ReadColor(j, ctx); })
        .Custom("cutColor", [](MeshRenderer& r, const TemplateContext::Json& j,
                               TemplateContext& ctx) { r.cutMaterial.color = detail::ReadColor(j, ctx); })
        .Custom("gloss", [](MeshRenderer& r, const TemplateContext::Json& j,
                            TemplateContext& ctx) { r.material.gloss = detail::ReadFloat(j, ctx); })
        .Custom("lit", [](MeshRenderer& r, const TemplateContext::Json& j,
                          TemplateContext& ctx) { r.material.lit = detail::ReadBool(j, ctx); })
        .Custom("transparent", [](MeshRenderer& r, const TemplateContext::Json& j,
                                  TemplateContext& ctx) { r.material.transparent = detail::ReadBool(j, ctx); })
        .Custom("emission", [](MeshRenderer& r, const TemplateContext::Json& j,
                               TemplateContext& ctx) { r.material.emission = detail::ReadColor(j, ctx); })
        .Property("castShadow", &MeshRenderer::castShadow)
        .Property("visible", &MeshRenderer::visible);
    // The strings are what templates contain, so renaming a C++ member needs only the member
    // pointer changed here; changing a string breaks templates that use it.
    registry.Register<ParticleSystem>()
        .Property("duration", &ParticleSystem::duration)
        .Property("looping", &ParticleSystem::looping)
        .Property("playOnEnable", &ParticleSystem::playOnEnable)
        .Property("burstCount", &ParticleSystem::burstCount)
        .Property("emissionRate", &ParticleSystem::emissionRate)
        .Property("lifetimeMin", &ParticleSystem::lifetimeMin)
        .Property("lifetimeMax", &ParticleSystem::lifetimeMax)
        .Property("startSpeedMin", &ParticleSystem::startSpeedMin)
        .Property("startSpeedMax", &ParticleSystem::startSpeedMax)
        .Property("spreadAngle", &ParticleSystem::spreadAngle)
        .Property("startSize", &ParticleSystem::startSize)
        .Property("endSize", &ParticleSystem::endSize)
        .Property("sizeVariation", &ParticleSystem::sizeVariation)
        .Property("startColor", &ParticleSystem::startColor)
        .Property("endColor", &ParticleSystem::endColor)
        .Property("emitRadius", &ParticleSystem::emitRadius)
        .Property("unscaledTime", &ParticleSystem::unscaledTime)
        .Property("gravityMultiplier", &ParticleSystem::gravityMultiplier)
        .Property("maxParticles", &ParticleSystem::maxParticles);
    registry.Register<TrailRenderer>()
        .Property("time", &TrailRenderer::time)
        .Property("startWidth", &TrailRenderer::startWidth)
        .Property("endWidth", &TrailRenderer::endWidth)
        .Property("startColor", &TrailRenderer::startColor)
        .Property("endColor", &TrailRenderer::endColor)
        .Property("colorGradient", &TrailRenderer::colorGradient)
        .Property("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Property("emitting", &TrailRenderer::emitting);
    // Clips are appended to the animator's list, so any that are already there stay in front of
    // the new ones.
    registry.Register<Animator>().Custom(
        "clips", [](Animator& a, const TemplateContext::Json& j, TemplateContext& ctx) {
            if (!j.is_array()) ctx.Fail("expected a list of clips");
            for (size_t i = 0; i < j.size(); ++i) {
                // Entered by index so that an error is raised inside the clip it belongs to.
                auto scope = ctx.Enter(i);
                const auto& c = j[i];
                // Both keys must be known to exist before they are read below: c is const, and the
                // JSON library's operator[] does not allow a missing key on a const object.
                if (!c.is_object() || !c.contains("trigger") || !c.contains("kind"))
                    ctx.Fail("a clip needs \"trigger\" and \"kind\"");
                Animator::Clip clip;
                clip.trigger = detail::ReadString(c["trigger"], ctx);
                std::string kind = detail::ReadString(c["kind"], ctx);
                // ParseKind writes the result into clip.kind and returns false for a name it does
                // not know.
                if (!Animator::ParseKind(kind, clip.kind)) ctx.Fail("unknown clip kind \"" + kind + "\"");
                // The remaining keys are optional; without them the clip keeps the defaults of
                // Animator::Clip.
                if (c.contains("duration")) clip.duration = detail::ReadFloat(c["duration"], ctx);
                if (c.contains("amplitude")) clip.amplitude = detail::ReadFloat(c["amplitude"], ctx);
                if (c.contains("axis")) clip.axis = detail::ReadVector3(c["axis"], ctx);
                // Reached only once every field has been read, so a clip that fails is never added
                // half filled.
                a.clips.push_back(clip);
            }
        });
    // The light also carries the ambient colours for sky and ground, so templates set them here
    // and not under SkySettings.
    registry.Register<DirectionalLight>()
        .Property("color", &DirectionalLight::color)
        .Property("intensity", &DirectionalLight::intensity)
        .Property("skyAmbient", &DirectionalLight::skyAmbient)
        .Property("groundAmbient", &DirectionalLight::groundAmbient);
    registry.Register<SkySettings>()
        .Property("top", &SkySettings::top)
        .Property("horizon", &SkySettings::horizon)
        .Property("bottom", &SkySettings::bottom)
        .Property("fogStart", &SkySettings::fogStart)
        .Property("fogEnd", &SkySettings::fogEnd);
}

}  // namespace

void RegisterEngineComponents(ComponentRegistry& registry) {
    // Camera brings its own registration; the types below are described in this function or in its
    // two helpers.
    Camera::RegisterType(registry);

    // The builder is kept in a variable so that ColliderCommon can add the shared keys after the
    // type's own.
    auto box = registry.Register<BoxCollider>().Property("size", &BoxCollider::size);
    ColliderCommon(box);
    auto sphere = registry.Register<SphereCollider>().Property("radius", &SphereCollider::radius);
    ColliderCommon(sphere);
    auto capsule = registry.Register<CapsuleCollider>()
                       .Property("radius", &CapsuleCollider::radius)
                       .Property("height", &CapsuleCollider::height)
                       .Property("direction", &CapsuleCollider::direction);
    ColliderCommon(capsule);
    // "constraints" is written in templates as the whole number behind RigidbodyConstraints; names
    // are not accepted, and ReadInt rejects fractions.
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

    // One pair of Vector4 values, "from" and "to", serves all four kinds, which is why both go
    // through ReadVector4 and accept a colour string as well as a list of three or four numbers.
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
                    // ParseEase stores the ease in t.ease and returns false when the name is
                    // unknown.
                    if (!ParseEase(detail::ReadString(j, ctx), t.ease)) ctx.Fail("unknown ease");
                })
        .Property("loops", &TweenAnimation::loops)
        .Enum("loopType", &TweenAnimation::loopType, {{"restart", LoopType::Restart}, {"yoyo", LoopType::Yoyo}})
        .Property("playOnEnable", &TweenAnimation::playOnEnable)
        .Property("useRealTime", &TweenAnimation::useRealTime);

    RegisterUi(registry);
    RegisterRender(registry);
    // Registered with no keys: a template can name this component but has nothing to set on it.
    registry.Register<AsyncSliceable>();
}

}  // namespace platform
