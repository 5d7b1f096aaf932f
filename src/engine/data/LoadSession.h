// One load of a scene file or a prefab: builds objects and behaviours from the
// data, resolves object references once every object exists, and takes back
// everything it made when the data turn out to be faulty.
#pragma once

#include "engine/data/DataReader.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::data {

// The handler registered for a top-level scene key, or null.
const SectionHandler* findSection(const std::string& key);
std::vector<std::string> sectionKeys();
std::filesystem::path prefabFile(const std::string& name);

class LoadSession {
public:
    explicit LoadSession(Scene& scene);

    // Builds the scene described by `text`; references are resolved before
    // it returns. Behaviours are attached but not yet enabled.
    void loadScene(const std::string& text, const std::string& fileName);
    // The cached template of a prefab, built (with its references resolved)
    // when the scene has none yet.
    SceneObject loadPrefab(const std::string& name);

    // Runs `body`; on any failure destroys what this load made, then rethrows
    // (faults from the JSON library become DataErrors at the current place).
    // `flush` also removes the destroyed objects at once.
    template <class Body>
    void guarded(Body&& body, bool flush);

private:
    using Json = nlohmann::ordered_json;

    struct Deferred {
        DataReader::Position where;
        nlohmann::json value;
        std::function<void(SceneObject)> assign;  // empty once resolved or replaced
    };

    Json parse(const std::string& text);
    void checkDepth(const Json& node, int depth);
    void readLayers(const Json& layers);

    SceneObject buildObject(const Json& source, SceneObject parent, bool asTemplate);
    SceneObject buildInstance(const Json& source, SceneObject parent, bool asTemplate);
    void applyOverrides(SceneObject root, const Json& overrides);
    void overrideBehaviours(SceneObject target, const Json& changes);
    void addBehaviours(SceneObject object, const Json& list);
    void applyFields(Behaviour& behaviour, const TypeInfo& info, const Json& fields, bool skipType);
    bool applyProperty(SceneObject object, const std::string& key, const Json& value);
    Vec3 readVec3(const Json& value, Range limits);
    float readNumber(const Json& value, Range limits);

    const Json& prefabDocument(const std::string& name, const std::string& nameSubPath);
    SceneObject prefabTemplate(const std::string& name, const std::string& nameSubPath);

    void defer(const nlohmann::json& value, std::function<void(SceneObject)> assign);
    void resolveDeferred();
    SceneObject resolve(const nlohmann::json& value);
    SceneObject walk(SceneObject from, std::string_view path) const;

    void checkRequired();
    void rollBack(bool flush);

    Scene& scene_;
    DataReader reader_;
    std::vector<Deferred> deferred_;
    // Which deferred entries each behaviour's fields made: reading a field
    // again (an override) replaces the references of the earlier value.
    std::unordered_map<const Behaviour*, std::vector<std::pair<std::string, std::size_t>>> deferredByOwner_;
    const Behaviour* owner_ = nullptr;
    std::string ownerField_;

    // Every behaviour this load attached, and where its data stand: once
    // references are resolved, its required ones must all point somewhere.
    struct Attached {
        const Behaviour* behaviour;
        const TypeInfo* info;
        DataReader::Position where;
    };
    std::vector<Attached> attached_;

    std::vector<std::string> building_;  // prefabs being built, outermost first
    std::unordered_map<std::string, Json> documents_;
    std::vector<std::string> storedTemplates_;
    int objectDepth_ = 0;
    std::size_t objectsBuilt_ = 0;

    std::vector<SceneObject> rootsBefore_;
    std::array<std::string, Scene::kLayerCount> layersBefore_;
};

template <class Body>
void LoadSession::guarded(Body&& body, bool flush) {
    try {
        body();
    } catch (const DataError&) {
        rollBack(flush);
        throw;
    } catch (const nlohmann::json::exception& e) {
        const DataReader::Position where = reader_.position();
        rollBack(flush);
        throw DataError(where.file, where.pointer, std::string("valid data (") + e.what() + ")");
    } catch (...) {
        rollBack(flush);
        throw;
    }
}

}  // namespace engine::data
