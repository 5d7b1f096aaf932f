/*
 * Hands out and takes back object records while counting live objects and structure changes, and
 * answers template questions by climbing to the top object, the one that carries the flags.
 */
#include "engine/scene/ObjectStorage.h"

namespace engine {

std::uint32_t ObjectStorage::allocate() {
    const std::uint32_t index = slots_.take();
    ObjectRecord& r = slots_[index];
    // The generation outlives the reset: a slot released at 3 moves to 4 and is reused at 4, so a
    // handle with 3 still fails isAlive.
    const std::uint32_t generation = r.generation;
    r = ObjectRecord{};
    r.generation = generation;
    r.alive = true;
    ++live_;
    structureChanged();
    return index;
}

void ObjectStorage::free(std::uint32_t index) {
    slots_.free(index);
    --live_;
    structureChanged();
}

bool ObjectStorage::inTemplate(std::uint32_t index) const {
    while (slots_[index].parent != kNoObject) index = slots_[index].parent;
    return slots_[index].isTemplate;
}

bool ObjectStorage::inTemplateOrKept(std::uint32_t index) const {
    while (slots_[index].parent != kNoObject) index = slots_[index].parent;
    return slots_[index].isTemplate || slots_[index].kept;
}

}  // namespace engine
