/*
 * Converts JSON values into the C++ types that component properties use. Every reader checks the
 * kind of value first and, if it does not fit, ends in TemplateContext::Fail, mostly by way of
 * Expected, which adds what was found to the message. Lists are checked item by item, with the
 * failing index entered as a scope before the error is raised.
 */
#include "platform/content/PropertyReader.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/content/ComponentRegistry.h"

namespace platform {

namespace detail {

namespace {

// What a value is, for messages: scalars as written, containers by kind and size.
std::string Describe(const TemplateContext::Json& j) {
    if (j.is_array()) return "an array of " + std::to_string(j.size()) + (j.size() == 1 ? " item" : " items");
    if (j.is_object()) return "an object";
    std::string text = j.dump();
    // 37 characters plus the three dots keep a long value at 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Marked noreturn, so it relies on ctx.Fail never coming back; the readers depend on this, as they
// go on to use the value without a return after the call.
[[noreturn]] void Expected(const TemplateContext::Json& j, TemplateContext& ctx, const std::string& what) {
    ctx.Fail("expected " + what + ", found " + Describe(j));
}

// n numbers in an array, for vectors and angles.
void ReadNumbers(const TemplateContext::Json& j, TemplateContext& ctx, float* out, size_t n) {
    const std::string what = "an array of " + std::to_string(n) + " numbers";
    // The length must match exactly: two or four numbers are refused where three are expected.
    if (!j.is_array() || j.size() != n) Expected(j, ctx, what);
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            auto scope = ctx.Enter(i);
            Expected(j[i], ctx, "a number");
        }
        out[i] = j[i].get<float>();
    }
}

}  // namespace

float ReadFloat(const TemplateContext::Json& j, TemplateContext& ctx) {
    if (!j.is_number()) Expected(j, ctx, "a number");
    const double v = j.get<double>();
    // Checked as a double before narrowing, because converting a value beyond float's range is
    // undefined. 1e39 fails here, as the largest float is about 3.4e38.
    if (std::fabs(v) > std::numeric_limits<float>::max()) ctx.Fail("number out of float range");
    return static_cast<float>(v);
}

double ReadDouble(const TemplateContext::Json& j, TemplateContext& ctx) {
    if (!j.is_number()) Expected(j, ctx, "a number");
    return j.get<double>();
}

int32_t ReadInt(const TemplateContext::Json& j, TemplateContext& ctx) {
    // The JSON library keeps non-negative whole numbers from a parsed file as unsigned. They are
    // compared as uint64_t, since a value above the int64_t maximum would turn negative if it were
    // read as signed. 3000000000 fails here.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            ctx.Fail("whole number out of 32-bit range");
        return static_cast<int32_t>(j.get<uint64_t>());
    }
    // A number written with a fraction, even 5.0, is stored as floating point and refused.
    if (!j.is_number_integer()) Expected(j, ctx, "a whole number");
    const int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        ctx.Fail("whole number out of 32-bit range");
    return static_cast<int32_t>(v);
}

bool ReadBool(const TemplateContext::Json& j, TemplateContext& ctx) {
    if (!j.is_boolean()) Expected(j, ctx, "true or false");
    return j.get<bool>();
}

std::string ReadString(const TemplateContext::Json& j, TemplateContext& ctx) {
    if (!j.is_string()) Expected(j, ctx, "a string");
    return j.get<std::string>();
}

Vector2 ReadVector2(const TemplateContext::Json& j, TemplateContext& ctx) {
    float v[2];
    ReadNumbers(j, ctx, v, 2);
    return {v[0], v[1]};
}

Vector3 ReadVector3(const TemplateContext::Json& j, TemplateContext& ctx) {
    float v[3];
    ReadNumbers(j, ctx, v, 3);
    return {v[0], v[1], v[2]};
}

Quaternion ReadEuler(const TemplateContext::Json& j, TemplateContext& ctx) {
    return Quaternion::Euler(ReadVector3(j, ctx));
}

Color ReadColor(const TemplateContext::Json& j, TemplateContext& ctx) {
    const char* what = "a colour \"#RRGGBB\" or [r, g, b(, a)]";
    if (j.is_string()) {
        try {
            return Color::FromHex(j.get<std::string>());
        } catch (const std::invalid_argument&) {
            // Expected does not return, so a string never reaches the array check below.
            Expected(j, ctx, what);
        }
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) Expected(j, ctx, what);
    // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            auto scope = ctx.Enter(i);
            Expected(j[i], ctx, "a number");
        }
        v[i] = j[i].get<float>();
    }
    return {v[0], v[1], v[2], v[3]};
}

// Meshes are resolved by the registry that the context belongs to, so this reader holds no lookup
// of its own.
std::shared_ptr<const Mesh> ReadMesh(const TemplateContext::Json& j, TemplateContext& ctx) {
    return ctx.registry().ReadMesh(j, ctx);
}

// Returns false for null and leaves path untouched, so the caller can tell "no target" from a path
// that was given.
bool ReadPath(const TemplateContext::Json& j, TemplateContext& ctx, std::string& path) {
    if (j.is_null()) return false;
    if (!j.is_string()) Expected(j, ctx, "a slash path from the template root, or null");
    path = j.get<std::string>();
    return true;
}

// Returns the length, so a caller can check and size its loop in one step; the items themselves
// are not examined.
size_t ExpectArray(const TemplateContext::Json& j, TemplateContext& ctx) {
    if (!j.is_array()) Expected(j, ctx, "an array");
    return j.size();
}

}  // namespace detail

}  // namespace platform
