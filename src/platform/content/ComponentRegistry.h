#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content/PropertyReader.h"
#include "platform/content/TemplateContext.h"
#include "platform/scene/Component.h"

namespace platform {

class GameObject;
class Mesh;

/// The component types a template may name: for each, a factory and its properties by name.
///
/// One process-wide instance; the engine's own types are registered on first use
/// (RegisterEngineComponents), the game adds its own at start-up. Each property is one line:
///
///     ComponentRegistry::Instance().Register<SphereCollider>()
///         .Property("center", &SphereCollider::center)         // a member
///         .Property("radius", &SphereCollider::SetRadius)      // or a setter
///         .Enum("axis", &CapsuleCollider::axis, {{"x", Axis::X}, {"y", Axis::Y}})
///         .Property("target", &Follow::target);                // Ref<T>: a slash path
///
/// A property's type picks its JSON reader (see PropertyReader). Ref<T> and std::vector<Ref<T>>
/// take slash paths from the template root and are resolved once the whole tree is built.
/// Registering a name again replaces the earlier type.
class ComponentRegistry {
public:
    using Json = TemplateContext::Json;
    /// Makes a blank component of a registered type.
    using Factory = std::function<std::unique_ptr<Component>()>;
    /// Applies a property's JSON value to a component. It may throw: the loader reports any
    /// failure with the file and the property's spot.
    using Setter = std::function<void(Component&, const Json&, TemplateContext&)>;
    /// Turns a template's mesh value ("box", {"primitive": "sphere", ...}) into a mesh; the
    /// render integration installs it.
    using MeshSource = std::function<std::shared_ptr<const Mesh>(const Json&)>;

    /// A registered component type.
    struct Type {
        /// The name templates use in "type".
        std::string name;
        /// Makes a blank component.
        Factory create;
        /// Property setters by exact name.
        std::unordered_map<std::string, Setter> properties;
        /// When set, the component's whole property object goes here instead of per-property
        /// setters, once the template's tree is built (types whose properties refer to objects
        /// by path and read them together, like the UI controls). It gets the template's root.
        std::function<void(Component&, const Json&, GameObject& root, TemplateContext&)> applyObject;

        /// The setter of the property with exactly this name, or null.
        const Setter* FindProperty(const std::string& property) const;
    };

    template <typename C>
    class Builder;

    /// An empty registry (tests and tools; the game uses Instance()).
    ComponentRegistry() = default;

    /// The registry the content store uses, with the engine's types registered.
    static ComponentRegistry& Instance();

    /// Registers C under its PLATFORM_COMPONENT name with a default-constructing factory.
    template <typename C>
    Builder<C> Register() {
        return Register<C>(C::StaticTypeName());
    }
    /// Registers C under `name` with a default-constructing factory.
    template <typename C>
    Builder<C> Register(const std::string& name) {
        static_assert(std::is_base_of_v<Component, C>, "C must be a Component");
        return Builder<C>(Register(name, [] { return std::unique_ptr<Component>(new C()); }));
    }
    /// Registers a type by name and factory; returns it so properties can be added.
    Type& Register(const std::string& name, Factory create);

    /// The type registered under `name`, or null.
    const Type* Find(const std::string& name) const;
    /// Names of every registered type, sorted (for messages and docs).
    std::vector<std::string> TypeNames() const;

    /// Installs the reader of mesh values.
    void SetMeshSource(MeshSource source) { meshSource_ = std::move(source); }
    /// A mesh from a template value; fails at the context's spot without a mesh source.
    std::shared_ptr<const Mesh> ReadMesh(const Json& value, TemplateContext& ctx) const;

private:
    std::unordered_map<std::string, std::unique_ptr<Type>> types_;
    MeshSource meshSource_;
};

/// Adds properties to a registered component type C; every call returns the builder again.
template <typename C>
class ComponentRegistry::Builder {
public:
    /// Adds to `type`.
    explicit Builder(Type& type) : type_(type) {}

    /// A property stored in a public member (of C or of one of its bases).
    template <typename M, typename B, typename = std::enable_if_t<std::is_base_of_v<B, C>>>
    Builder& Property(const std::string& name, M B::*member) {
        Add(name, [member](C& c, const Json& j, TemplateContext& ctx) {
            Assign<M>(j, ctx, [member](C& target, M value) { target.*member = std::move(value); }, c);
        });
        return *this;
    }

    /// A property applied through a setter member function.
    template <typename V>
    Builder& Property(const std::string& name, void (C::*setter)(V)) {
        using M = std::decay_t<V>;
        Add(name, [setter](C& c, const Json& j, TemplateContext& ctx) {
            Assign<M>(j, ctx, [setter](C& target, M value) { (target.*setter)(std::move(value)); }, c);
        });
        return *this;
    }

    /// An enumeration member read by name ("x", "linear", ...).
    template <typename E>
    Builder& Enum(const std::string& name, E C::*member, std::vector<std::pair<std::string, E>> names) {
        Add(name, [member, names = std::move(names)](C& c, const Json& j, TemplateContext& ctx) {
            std::string list;
            for (const auto& entry : names) {
                if (j.is_string() && j.template get_ref<const std::string&>() == entry.first) {
                    c.*member = entry.second;
                    return;
                }
                list += (list.empty() ? "" : ", ") + entry.first;
            }
            ctx.Fail("expected one of " + list);
        });
        return *this;
    }

    /// A property with a hand-written reader (meshes of a special kind, compound values).
    Builder& Custom(const std::string& name, std::function<void(C&, const Json&, TemplateContext&)> set) {
        Add(name, std::move(set));
        return *this;
    }

private:
    void Add(const std::string& name, std::function<void(C&, const Json&, TemplateContext&)> set) {
        type_.properties[name] = [set = std::move(set)](Component& c, const Json& j, TemplateContext& ctx) {
            set(static_cast<C&>(c), j, ctx);
        };
    }

    // Reads a value of type M and stores it with `store`; references are resolved later.
    template <typename M, typename Store>
    static void Assign(const Json& j, TemplateContext& ctx, Store store, C& c) {
        if constexpr (detail::IsRef<M>::value) {
            using T = typename detail::IsRef<M>::Target;
            std::string path;
            if (!detail::ReadPath(j, ctx, path)) {
                store(c, M());
                return;
            }
            C* comp = &c;
            ctx.Defer(path, [comp, store](GameObject& go, TemplateContext& at) {
                store(*comp, M(detail::RefTarget<T>(go, at)));
            });
        } else if constexpr (detail::IsRefList<M>::value) {
            using T = typename detail::IsRefList<M>::Target;
            const size_t n = detail::ExpectArray(j, ctx);
            auto refs = std::make_shared<M>(n);
            bool deferred = false;
            for (size_t i = 0; i < n; ++i) {
                auto scope = ctx.Enter(i);
                std::string path;
                if (!detail::ReadPath(j[i], ctx, path)) continue;
                deferred = true;
                ctx.Defer(path, [refs, i](GameObject& go, TemplateContext& at) {
                    (*refs)[i] = Ref<T>(detail::RefTarget<T>(go, at));
                });
            }
            if (!deferred) {
                store(c, std::move(*refs));
                return;
            }
            // References resolve in the order they were asked for, so this runs after the items.
            C* comp = &c;
            ctx.Defer("", [comp, store, refs](GameObject&, TemplateContext&) { store(*comp, std::move(*refs)); });
        } else {
            store(c, PropertyReader<M>::Read(j, ctx));
        }
    }

    Type& type_;
};

}  // namespace platform
