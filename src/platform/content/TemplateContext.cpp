/*
 * Tracks where a template read stands, so that errors can name the file and the JSON pointer of
 * the value at fault. Entering a key or index lengthens one shared pointer string, and the
 * returned scope cuts it back when it ends. References are queued with the pointer of their spot
 * and resolved in one pass once the tree exists.
 */
#include "platform/content/TemplateContext.h"

#include "platform/content/ContentError.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

// JSON pointer escaping: '~' becomes "~0", '/' becomes "~1".
void AppendToken(std::string& pointer, const std::string& token) {
    // The key "a/b~c" is appended as "/a~1b~0c".
    pointer += '/';
    for (char c : token) {
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            pointer += c;
        }
    }
}

}  // namespace

// Cutting back to a saved length is right only if scopes end in the reverse order of their
// creation.
TemplateContext::Scope::~Scope() { ctx_.pointer_.resize(restore_); }

// The registry is kept by reference and must outlive the context.
TemplateContext::TemplateContext(std::string file, const ComponentRegistry& registry)
    : file_(std::move(file)), registry_(registry) {}

void TemplateContext::Fail(const std::string& message) const {
    throw ContentError(file_ + ": " + (pointer_.empty() ? std::string("/") : pointer_) + ": " + message);
}

TemplateContext::Scope TemplateContext::Enter(const std::string& key) {
    // The length is taken before appending: entering index 0 from "/children" saves 9 and gives
    // "/children/0".
    size_t restore = pointer_.size();
    AppendToken(pointer_, key);
    return Scope(*this, restore);
}

TemplateContext::Scope TemplateContext::Enter(size_t index) {
    size_t restore = pointer_.size();
    pointer_ += '/';
    pointer_ += std::to_string(index);
    return Scope(*this, restore);
}

void TemplateContext::Defer(std::string path, Resolver resolve) {
    // The pointer is copied because the scopes around this call have ended by the time the
    // reference is resolved.
    deferred_.push_back({pointer_, std::move(path), std::move(resolve)});
}

void TemplateContext::ResolveReferences(GameObject& root) {
    const std::string outer = pointer_;
    // A resolver must not call Defer, as growing the list would invalidate this loop.
    for (Deferred& d : deferred_) {
        pointer_ = d.pointer;
        GameObject* target = &root;
        if (!d.path.empty()) {
            Transform* t = root.transform().Find(d.path);
            if (!t) Fail("no object at path \"" + d.path + "\" in the template");
            target = &t->gameObject();
        }
        try {
            d.resolve(*target, *this);
        } catch (const ContentError&) {
            // This error already carries its file and pointer; wrapping it again would repeat
            // them.
            throw;
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    }
    deferred_.clear();
    pointer_ = outer;
}

}  // namespace platform
