/*
 * Turns template text into a tree of game objects in two steps: Parse makes a JSON document and
 * limits its nesting, then Build walks it recursively into engine objects. A shared context
 * follows the walk, with keys and indices entered before their values are read, so that a failure
 * names its spot. Work that needs the finished tree is deferred during the walk and run after it.
 * Build does not check the depth itself, so its documents should come from Parse.
 */
#include "platform/content/TemplateLoader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

using Json = TemplateLoader::Json;

// Line and column (both from 1) of the byte at `offset` in `text`.
void LineAndColumn(const std::string& text, size_t offset, size_t& line, size_t& column) {
    // Columns count bytes, not characters. For the text "{\n  x" and offset 4, the newline at 1
    // sets the line to 2 and its start to 2, so the column is 4 - 2 + 1 = 3.
    offset = std::min(offset, text.size());
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = offset - lineStart + 1;
}

// The deepest nesting of objects and arrays a template may have (shipped templates use about
// a dozen levels). Building and copying a tree recurses once per level, so a deeper file could
// overflow the stack.
constexpr int kMaxDepth = 64;

// Escapes like the context's pointers, so messages from Parse and Build write a key the same way:
// "a/b" becomes "a~1b".
std::string PointerToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// The JSON pointer of the first value nested deeper than kMaxDepth, or the empty text. The walk
// keeps its own stack, so it is safe on any depth.
std::string TooDeep(const Json& document) {
    // Items stay in the list after their visit, because the parent indices are needed to rebuild a
    // pointer. An index, unlike an address, survives the growth of the vector.
    struct Item {
        const Json* value;
        size_t parent;
        std::string token;
        int depth;
    };
    // SIZE_MAX marks the root, which has no parent and adds no token to the pointer.
    std::vector<Item> items{{&document, SIZE_MAX, "", 0}};
    for (size_t i = 0; i < items.size(); ++i) {
        // This refers into the document and not into the list, so it stays valid when push_back
        // moves the items; the depth is copied for the same reason.
        const Json& value = *items[i].value;
        const int depth = items[i].depth;
        if (!value.is_structured()) continue;
        // The root has depth 0, so 64 nested containers take depths 0 to 63 and pass, and the 65th
        // is refused. Plain values at depth 64 were skipped above.
        if (depth >= kMaxDepth) {
            std::string pointer;
            // Climbs from the item to the root, putting each token in front, so the pointer ends
            // up in root-first order.
            for (size_t at = i; items[at].parent != SIZE_MAX; at = items[at].parent) pointer = "/" + items[at].token + pointer;
            return pointer.empty() ? "/" : pointer;
        }
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it)
                items.push_back({&it.value(), i, PointerToken(it.key()), depth + 1});
        } else {
            for (size_t k = 0; k < value.size(); ++k) items.push_back({&value[k], i, std::to_string(k), depth + 1});
        }
    }
    return {};
}

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " head.
std::string PlainParseMessage(const std::string& what) {
    std::string msg = what;
    size_t bracket = msg.find("] ");
    if (bracket != std::string::npos) msg = msg.substr(bracket + 2);
    size_t colon = msg.find(": ");
    if (msg.compare(0, 11, "parse error") == 0 && colon != std::string::npos) msg = msg.substr(colon + 2);
    return msg;
}

// Only the keys present are set; the others keep the pose the object already has.
void ReadTransform(const Json& j, Transform& t, TemplateContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object with position, rotation and scale");
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto scope = ctx.Enter(it.key());
        if (it.key() == "position") {
            t.SetLocalPosition(detail::ReadVector3(it.value(), ctx));
        } else if (it.key() == "rotation") {
            t.SetLocalRotation(detail::ReadEuler(it.value(), ctx));
        } else if (it.key() == "scale") {
            t.SetLocalScale(detail::ReadVector3(it.value(), ctx));
        } else {
            ctx.Fail("unknown key \"" + it.key() + "\" (a transform has position, rotation and scale)");
        }
    }
}

void ReadComponent(const Json& j, GameObject& go, TemplateContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a component object {\"type\": ..., properties...}");
    // The type is looked up before the loop over the keys, so it need not be written first in the
    // JSON.
    auto typeIt = j.find("type");
    if (typeIt == j.end()) ctx.Fail("a component needs a \"type\"");
    const ComponentRegistry::Type* type = nullptr;
    {
        // The block ends the "type" scope, so later errors do not point at the type.
        auto scope = ctx.Enter("type");
        const std::string name = detail::ReadString(*typeIt, ctx);
        type = ctx.registry().Find(name);
        if (!type) ctx.Fail("unknown component type \"" + name + "\"");
    }
    Component* c = go.AddComponentInstance(type->create());
    // A type with applyObject takes its properties as one object instead of key by key. The call
    // waits until the tree is built, because it also receives the root.
    if (type->applyObject) {
        Json props = Json::object();
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type") continue;
            if (it.key() == "enabled") {
                // Enabled is common to all components, so it is applied at once and kept out of
                // the properties passed on.
                auto scope = ctx.Enter("enabled");
                c->SetEnabled(detail::ReadBool(it.value(), ctx));
                continue;
            }
            props[it.key()] = it.value();
        }
        // The deferred call keeps a reference to the registry's function, not a copy, so the
        // registered type must stay in place until the references are resolved.
        const auto& apply = type->applyObject;
        const std::string spot = ctx.pointer();
        // The empty path names the root. The properties are moved into the closure because the
        // local object is gone when it runs.
        ctx.Defer("", [c, props = std::move(props), &apply, spot](GameObject& root, TemplateContext& later) {
            try {
                apply(*c, props, root, later);
            } catch (const ContentError&) {
                throw;
            } catch (const std::exception& e) {
                throw ContentError(later.file() + ": " + spot + ": " + e.what());
            }
        });
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        auto scope = ctx.Enter(key);
        if (key == "enabled") {
            c->SetEnabled(detail::ReadBool(it.value(), ctx));
            continue;
        }
        // Keys without a registered setter are errors, so a misspelt property is reported and not
        // ignored.
        const ComponentRegistry::Setter* set = type->FindProperty(key);
        if (!set) ctx.Fail("unknown property \"" + key + "\" of " + type->name);
        try {
            (*set)(*c, it.value(), ctx);
        } catch (const ContentError&) {
            throw;
        } catch (const std::exception& e) {
            // The key's scope is still open here, so a setter's plain exception gains the pointer
            // of that property.
            ctx.Fail(e.what());
        }
    }
}

void ReadNode(const Json& j, GameObject& go, TemplateContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object node");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        auto scope = ctx.Enter(key);
        if (key == "name") {
            go.SetName(detail::ReadString(v, ctx));
        } else if (key == "tag") {
            go.SetTag(detail::ReadString(v, ctx));
        } else if (key == "active") {
            go.SetActive(detail::ReadBool(v, ctx));
        } else if (key == "layer") {
            go.SetLayer(detail::ReadInt(v, ctx));
        } else if (key == "transform") {
            ReadTransform(v, go.transform(), ctx);
        } else if (key == "components") {
            const size_t n = detail::ExpectArray(v, ctx);
            for (size_t i = 0; i < n; ++i) {
                auto item = ctx.Enter(i);
                ReadComponent(v[i], go, ctx);
            }
        } else if (key == "children") {
            const size_t n = detail::ExpectArray(v, ctx);
            for (size_t i = 0; i < n; ++i) {
                auto item = ctx.Enter(i);
                GameObject* child = GameObject::CreateAsset();
                // The child is attached before it is read, so if reading fails it is already part
                // of the tree that Build destroys.
                child->transform().SetParent(&go.transform(), false);
                ReadNode(v[i], *child, ctx);
            }
        } else {
            ctx.Fail("unknown key \"" + key +
                     "\" (a node has name, tag, active, layer, transform, components and children)");
        }
    }
}

}  // namespace

Json TemplateLoader::Parse(const std::string& text, const std::string& file) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& e) {
        size_t line = 0, column = 0;
        // `byte` counts the bytes read up to and including the offending one.
        LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        throw ContentError(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                           PlainParseMessage(e.what()));
    } catch (const Json::exception& e) {
        // A number too large for a double, say: no position is known, the file still is.
        throw ContentError(file + ": " + PlainParseMessage(e.what()));
    }
    // Checked before the document is returned, because ReadNode recurses once per level of
    // children.
    if (std::string pointer = TooDeep(document); !pointer.empty())
        throw ContentError(file + ": " + pointer + ": nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return document;
}

GameObject* TemplateLoader::Build(const Json& document, const std::string& file, const ComponentRegistry& registry) {
    TemplateContext ctx(file, registry);
    if (!document.is_object()) ctx.Fail("a template is a JSON object");
    GameObject* root = GameObject::CreateAsset();
    try {
        ReadNode(document, *root, ctx);
        // References may name objects that come later in the document, so they are resolved only
        // after the whole walk.
        ctx.ResolveReferences(*root);
    } catch (...) {
        // Catches every exception, including those from resolvers, so a failed build does not
        // leave a partial tree.
        Object::DestroyImmediate(root);
        throw;
    }
    return root;
}

}  // namespace platform
