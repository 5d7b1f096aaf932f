/*
 * Keeps one process-wide table of behaviour types, looked up by name or by C++ type. Registration
 * creates or reuses an entry, and a TypeBuilder then fills its field list through a reference.
 * Copies use the same list: remapReferences finds the entry for an object's real type and runs the
 * remappers its fields carry.
 */
#include "engine/scene/TypeRegistry.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {

namespace {
std::string numberText(double v) {
    // The 1e15 bound keeps the cast within long long, so 10000.0 prints as "10000" while 0.5 goes
    // to toText.
    if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    // The limits are those of float fields, shown as such.
    return toText(static_cast<float>(v));
}
}  // namespace

std::string rangeText(Range limits) { return "from " + numberText(limits.low) + " to " + numberText(limits.high); }

}  // namespace detail

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::entry(std::string name, std::type_index type,
                              std::function<std::unique_ptr<Behaviour>()> create) {
    for (auto& t : types_) {
        if (t->type == type) {
            // A second registration starts the field list afresh, so that
            // registering twice never doubles fields.
            t->fields.clear();
            // The name and factory of the first registration stay in force; those passed now are
            // dropped.
            return *t;
        }
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    info->create = std::move(create);
    // Entries are held by pointer because builders keep a TypeInfo reference that must survive
    // growth of the vector.
    types_.push_back(std::move(info));
    return *types_.back();
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> result;
    for (const auto& t : types_) result.push_back(t->name);
    std::sort(result.begin(), result.end());
    return result;
}

void Behaviour::remapReferences(const ObjectRemap& remap) {
    // typeid on the dereferenced object gives the derived type, which is the registry's key; an
    // unregistered type is left untouched.
    const TypeInfo* info = TypeRegistry::instance().find(std::type_index(typeid(*this)));
    if (!info) return;
    for (const FieldInfo& f : info->fields)
        if (f.remap) f.remap(*this, remap);
}

}  // namespace engine
