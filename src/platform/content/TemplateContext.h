#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class ComponentRegistry;
class GameObject;

/// Where the template loader is while it reads one template: the file, the JSON pointer of the
/// value at hand, and the object references waiting for the whole tree to exist. Property setters
/// use it to report errors at the right spot and to ask for references by path.
class TemplateContext {
public:
    using Json = nlohmann::ordered_json;
    /// Called with the object a reference path names, once the whole tree is built.
    using Resolver = std::function<void(GameObject& target, TemplateContext& ctx)>;

    /// Steps into a key or an index of the JSON for its lifetime.
    class Scope {
    public:
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class TemplateContext;
        Scope(TemplateContext& ctx, size_t restore) : ctx_(ctx), restore_(restore) {}
        TemplateContext& ctx_;
        size_t restore_;
    };

    /// A context for the template file `file`, reading components through `registry`.
    TemplateContext(std::string file, const ComponentRegistry& registry);

    /// The template's file, as named in messages.
    const std::string& file() const { return file_; }
    /// JSON pointer of the value at hand ("" for the root, "/children/0/components/1/radius").
    const std::string& pointer() const { return pointer_; }
    /// The registry components are read through.
    const ComponentRegistry& registry() const { return registry_; }

    /// Throws ContentError "<file>: <pointer>: <message>".
    [[noreturn]] void Fail(const std::string& message) const;
    /// Steps into an object key.
    [[nodiscard]] Scope Enter(const std::string& key);
    /// Steps into an array index.
    [[nodiscard]] Scope Enter(size_t index);

    /// Asks for the object at slash path `path` from the template root ("" is the root itself,
    /// "a/b" walks direct children by exact name); `resolve` gets it after the tree is built. A
    /// path that names nothing fails at the spot where the reference was written.
    void Defer(std::string path, Resolver resolve);
    /// Runs every deferred reference against the tree under `root` (the template loader calls it).
    void ResolveReferences(GameObject& root);

private:
    struct Deferred {
        std::string pointer;
        std::string path;
        Resolver resolve;
    };

    std::string file_;
    std::string pointer_;
    const ComponentRegistry& registry_;
    std::vector<Deferred> deferred_;
};

}  // namespace platform
