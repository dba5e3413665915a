/*
 * Looks up component types by exact name for templates, with null for an unknown name, and builds
 * the process-wide registry on first use.
 */
#include "platform/content/ComponentRegistry.h"

#include <algorithm>

#include "platform/content/EngineComponents.h"

namespace platform {

const ComponentRegistry::Setter* ComponentRegistry::Type::FindProperty(const std::string& property) const {
    auto it = properties.find(property);
    return it == properties.end() ? nullptr : &it->second;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry = [] {
        ComponentRegistry r;
        // The engine types go into the local r because calling Instance() from in here would
        // re-enter the static's own initialisation, which is undefined.
        RegisterEngineComponents(r);
        return r;
    }();
    return registry;
}

ComponentRegistry::Type& ComponentRegistry::Register(const std::string& name, Factory create) {
    auto type = std::make_unique<Type>();
    type->name = name;
    type->create = std::move(create);
    Type& ref = *type;
    // The map owns each Type through a pointer, so the returned reference survives rehashing.
    // Registering the same name again destroys the earlier Type, and pointers obtained from Find
    // dangle.
    types_[name] = std::move(type);
    return ref;
}

const ComponentRegistry::Type* ComponentRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
    std::vector<std::string> names;
    names.reserve(types_.size());
    for (const auto& entry : types_) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<const Mesh> ComponentRegistry::ReadMesh(const Json& value, TemplateContext& ctx) const {
    if (!meshSource_) ctx.Fail("meshes cannot be read yet: no mesh source is installed");
    return meshSource_(value);
}

}  // namespace platform
