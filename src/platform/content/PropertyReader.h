#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/content/TemplateContext.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Color.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace platform {

class Mesh;

/// Reads one template value of type V, failing at the context's spot when the JSON does not fit.
/// Supported: float, double, int32_t, bool, std::string, Vector2, Vector3, Quaternion (Euler
/// degrees [x, y, z]), Color ("#RRGGBB[AA]" or [r, g, b(, a)] in 0..1), std::shared_ptr<const
/// Mesh> (through the registry's mesh source) and std::vector of any of these. References
/// (Ref<T>, std::vector<Ref<T>>) are not values: ComponentRegistry::Builder defers them.
template <typename V, typename Enable = void>
struct PropertyReader {
    static_assert(sizeof(V) == 0, "no template reader for this property type");
};

namespace detail {
float ReadFloat(const TemplateContext::Json& j, TemplateContext& ctx);
double ReadDouble(const TemplateContext::Json& j, TemplateContext& ctx);
int32_t ReadInt(const TemplateContext::Json& j, TemplateContext& ctx);
bool ReadBool(const TemplateContext::Json& j, TemplateContext& ctx);
std::string ReadString(const TemplateContext::Json& j, TemplateContext& ctx);
Vector2 ReadVector2(const TemplateContext::Json& j, TemplateContext& ctx);
Vector3 ReadVector3(const TemplateContext::Json& j, TemplateContext& ctx);
Quaternion ReadEuler(const TemplateContext::Json& j, TemplateContext& ctx);
Color ReadColor(const TemplateContext::Json& j, TemplateContext& ctx);
std::shared_ptr<const Mesh> ReadMesh(const TemplateContext::Json& j, TemplateContext& ctx);
/// The slash path of a reference value, or false for null; fails for anything else.
bool ReadPath(const TemplateContext::Json& j, TemplateContext& ctx, std::string& path);
/// Fails unless `j` is an array; returns its size.
size_t ExpectArray(const TemplateContext::Json& j, TemplateContext& ctx);

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsRefList : std::false_type {};
template <typename T>
struct IsRefList<std::vector<Ref<T>>> : std::true_type {
    using Target = T;
};

/// What a reference to `go` of type T points at: the object, its transform or its first T.
template <typename T>
T* RefTarget(GameObject& go, TemplateContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return &go;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &go.transform();
    } else {
        T* c = go.GetComponent<T>();
        if (!c) ctx.Fail("the object \"" + go.name() + "\" has no " + T::StaticTypeName());
        return c;
    }
}
}  // namespace detail

template <>
struct PropertyReader<float> {
    static float Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadFloat(j, ctx); }
};
template <>
struct PropertyReader<double> {
    static double Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadDouble(j, ctx); }
};
template <>
struct PropertyReader<int32_t> {
    static int32_t Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadInt(j, ctx); }
};
template <>
struct PropertyReader<bool> {
    static bool Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadBool(j, ctx); }
};
template <>
struct PropertyReader<std::string> {
    static std::string Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadString(j, ctx); }
};
template <>
struct PropertyReader<Vector2> {
    static Vector2 Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadVector2(j, ctx); }
};
template <>
struct PropertyReader<Vector3> {
    static Vector3 Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadVector3(j, ctx); }
};
template <>
struct PropertyReader<Quaternion> {
    static Quaternion Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadEuler(j, ctx); }
};
template <>
struct PropertyReader<Color> {
    static Color Read(const TemplateContext::Json& j, TemplateContext& ctx) { return detail::ReadColor(j, ctx); }
};
template <>
struct PropertyReader<std::shared_ptr<const Mesh>> {
    static std::shared_ptr<const Mesh> Read(const TemplateContext::Json& j, TemplateContext& ctx) {
        return detail::ReadMesh(j, ctx);
    }
};
template <typename V>
struct PropertyReader<std::vector<V>, std::enable_if_t<!detail::IsRef<V>::value>> {
    static std::vector<V> Read(const TemplateContext::Json& j, TemplateContext& ctx) {
        const size_t n = detail::ExpectArray(j, ctx);
        std::vector<V> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            auto scope = ctx.Enter(i);
            out.push_back(PropertyReader<V>::Read(j[i], ctx));
        }
        return out;
    }
};

}  // namespace platform
