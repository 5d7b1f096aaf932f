// What an interface control calls: an operation by name on the behaviours of
// a target object, optionally passing the control's own object.
#pragma once

#include "engine/scene/TypeRegistry.h"

#include <string>

namespace engine {

struct Binding {
    SceneObject target;
    std::string operation;
    bool passSelf = false;
    bool operator==(const Binding&) const = default;

    // Sends `operation` to `target`; `self` is the calling control's object.
    void invoke(SceneObject self) const;
};

// {"target": "/UI/Root", "operation": "tapStartButton", "passSelf": true}
template <>
struct FieldCodec<Binding> {
    static void read(const nlohmann::json& j, Binding& out, FieldReader& r);
    static void remap(Binding& value, const ObjectRemap& remap) { value.target = remap.map(value.target); }
};

}  // namespace engine
