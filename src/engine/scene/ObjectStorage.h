// The object table of a scene: a record per object, found by index and told
// apart from an earlier object in the same slot by its generation.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/SlotTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Behaviour;

inline constexpr std::uint32_t kNoObject = 0xffffffffu;

struct ObjectRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    bool pendingDestroy = false;
    bool isTemplate = false;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    int layer = 0;
    float alpha = 1.0f;
    std::string name;
    std::string tag = "Untagged";
    std::uint32_t parent = kNoObject;
    std::vector<std::uint32_t> children;
    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};
    std::vector<Behaviour*> behaviours;
    // A copy's top object: the object it was copied from, for reuse.
    std::uint32_t origin = kNoObject;
    std::uint32_t originGeneration = 0;
    bool kept = false;              // a top object switched off and waiting for reuse
    std::uint64_t poseWritten = 0;  // the storage's pose clock when the local pose was last written
    // The local-to-world matrix as last composed, and the structure version
    // and pose clock it was composed at: asked many times a frame, it seldom changes.
    glm::mat4 worldMatrix{1.0f};
    std::uint64_t worldMatrixStructure = ~std::uint64_t{0};
    std::uint64_t worldMatrixClock = 0;
};

class ObjectStorage {
public:
    // A fresh live record; a reused slot keeps counting its generation.
    std::uint32_t allocate();
    // The slot of a released object, free for the next allocate.
    void free(std::uint32_t index);

    ObjectRecord& operator[](std::uint32_t index) { return slots_[index]; }
    const ObjectRecord& operator[](std::uint32_t index) const { return slots_[index]; }
    std::size_t size() const { return slots_.size(); }
    std::size_t liveCount() const { return live_; }
    bool isAlive(std::uint32_t index, std::uint32_t generation) const {
        return index < slots_.size() && slots_[index].alive && slots_[index].generation == generation;
    }
    // Whether the object's top object is a template (or, below, a kept copy).
    bool inTemplate(std::uint32_t index) const;
    bool inTemplateOrKept(std::uint32_t index) const;

    // Counts changes to what the records say about the tree: objects made or
    // released, links to parents, names, tags, behaviour lists, handles.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }
    // Counts writes of local poses; each record keeps the count of its last.
    std::uint64_t poseClock() const { return poseClock_; }
    void poseWritten(std::uint32_t index) { slots_[index].poseWritten = ++poseClock_; }

private:
    SlotTable<ObjectRecord, std::uint32_t> slots_;
    std::size_t live_ = 0;
    std::uint64_t structureVersion_ = 0;
    std::uint64_t poseClock_ = 0;
};

}  // namespace engine
