/*
 * Reads a binding from scene data and later sends its operation to the target. Reading checks the
 * keys and the operation at once but hands the target to the reader, which assigns it when the
 * objects exist. Invoking before then does nothing, as the target is still empty.
 */
#include "engine/ui/Binding.h"

#include "engine/scene/Scene.h"

namespace engine {

void Binding::invoke(SceneObject self) const {
    if (!target || operation.empty()) return;
    // Without passSelf the receiver gets an empty object, not the caller.
    target.scene()->sendNamedMessage(target, operation, passSelf ? self : SceneObject{});
}

void FieldCodec<Binding>::read(const nlohmann::json& j, Binding& out, FieldReader& r) {
    static const char* const kShape =
        "a binding {\"target\": object path, \"operation\": name, \"passSelf\": true or false}";
    // Starting from defaults means an omitted passSelf reads as false.
    out = Binding{};
    if (!j.is_object()) r.fail(kShape);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "target" && key != "operation" && key != "passSelf") {
            // No pop follows here or in the checks below, since fail always throws.
            r.push(key);
            r.fail("no such key in a binding (known: \"target\", \"operation\", \"passSelf\")");
        }
    }
    // Checked here because the SceneObject codec would accept null as an empty reference.
    if (!j.contains("target") || j["target"].is_null()) {
        r.push("target");
        r.fail("the object whose behaviours receive the operation, such as \"/UI/Root\"");
    }
    if (!j.contains("operation") || !j["operation"].is_string() || j["operation"].get<std::string>().empty()) {
        r.push("operation");
        r.fail("the name of an operation, a non-empty text");
    }
    out.operation = j["operation"].get<std::string>();
    if (j.contains("passSelf")) {
        r.push("passSelf");
        FieldCodec<bool>::read(j["passSelf"], out.passSelf, r);
        r.pop();
    }
    // Last: the target may only be resolved once every object exists, and
    // it writes into `out` then, which stays where it is.
    r.push("target");
    FieldCodec<SceneObject>::read(j["target"], out.target, r);
    r.pop();
}

}  // namespace engine
