/*
 * Gives stored handles checked access to the scene's records: a handle whose index and generation
 * no longer match a live object reads as a default and writes nothing. Only the local pose is
 * stored. World getters compose it up through the parents, and world setters turn their argument
 * back into a local value first. Writes to a pose, name or tag are also reported to the scene,
 * whose cached matrices and version marks depend on hearing of them.
 */
#include "engine/scene/SceneObject.h"

#include "engine/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
// The string and list getters return references, so a dead handle needs something to refer to that
// outlives the call.
const std::string kEmpty;
const std::vector<Behaviour*> kNoBehaviours;
}  // namespace

// Makes no liveness test of its own: alive() has to come first, since a stale index may by now
// belong to another object's record.
#define RECORD() (scene_->record(index_))

bool SceneObject::alive() const { return scene_ && scene_->isAlive(index_, generation_); }

const std::string& SceneObject::name() const { return alive() ? RECORD().name : kEmpty; }
void SceneObject::setName(std::string name) const {
    if (!alive()) return;
    RECORD().name = std::move(name);
    scene_->noteStructureChange();
}
const std::string& SceneObject::tag() const { return alive() ? RECORD().tag : kEmpty; }
void SceneObject::setTag(std::string tag) const {
    if (!alive()) return;
    RECORD().tag = std::move(tag);
    scene_->noteStructureChange();
}
int SceneObject::layer() const { return alive() ? RECORD().layer : 0; }
void SceneObject::setLayer(int layer) const {
    // An index outside 0 to 31 leaves the layer as it was. Unlike a new name or tag, a new layer
    // does not change the scene's structure version.
    if (alive() && layer >= 0 && layer < Scene::kLayerCount) RECORD().layer = layer;
}

bool SceneObject::activeSelf() const { return alive() && RECORD().activeSelf; }
bool SceneObject::activeInHierarchy() const { return alive() && RECORD().activeInHierarchy; }
void SceneObject::setActive(bool active) const {
    if (alive()) scene_->setActive(*this, active);
}

SceneObject SceneObject::parent() const {
    if (!alive() || RECORD().parent == Scene::kNone) return {};
    return scene_->handle(RECORD().parent);
}

void SceneObject::setParent(SceneObject parent, bool keepWorldPose) const {
    if (alive()) scene_->setParent(*this, parent, keepWorldPose);
}

std::size_t SceneObject::childCount() const { return alive() ? RECORD().children.size() : 0; }

SceneObject SceneObject::childAt(std::size_t index) const {
    if (!alive() || index >= RECORD().children.size()) return {};
    return scene_->handle(RECORD().children[index]);
}

SceneObject SceneObject::child(std::string_view name) const {
    if (!alive()) return {};
    for (std::uint32_t c : RECORD().children)
        if (scene_->record(c).name == name) return scene_->handle(c);
    return {};
}

// Walks one segment at a time from this object, so "../Panel//Title" goes to the parent, then its
// child Panel, then Title; the empty segment stays in place. A leading slash therefore does not
// mean the root. An empty path gives the object itself, and a missing child or a step above the
// top ends the walk with an empty handle.
SceneObject SceneObject::findPath(std::string_view path) const {
    SceneObject current = *this;
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        current = head == ".." ? current.parent() : (head == "." || head.empty() ? current : current.child(head));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current;
}

Vec3 SceneObject::localPosition() const { return alive() ? RECORD().localPosition : Vec3(0.0f); }
void SceneObject::setLocalPosition(Vec3 position) const {
    if (!alive()) return;
    RECORD().localPosition = position;
    scene_->notePoseWritten(index_);
}
Quat SceneObject::localRotation() const { return alive() ? RECORD().localRotation : math::identity(); }
void SceneObject::setLocalRotation(Quat rotation) const {
    if (!alive()) return;
    // Stored rotations are kept at unit length, so repeated small turns do not let rounding build
    // up into a distortion.
    RECORD().localRotation = glm::normalize(rotation);
    scene_->notePoseWritten(index_);
}
Vec3 SceneObject::localEulerAngles() const { return math::toEuler(localRotation()); }
void SceneObject::setLocalEulerAngles(Vec3 degrees) const { setLocalRotation(math::fromEuler(degrees)); }
Vec3 SceneObject::localScale() const { return alive() ? RECORD().localScale : Vec3(1.0f); }
void SceneObject::setLocalScale(Vec3 scale) const {
    if (!alive()) return;
    RECORD().localScale = scale;
    scene_->notePoseWritten(index_);
}

glm::mat4 SceneObject::localToWorld() const { return alive() ? scene_->worldMatrix(index_) : glm::mat4(1.0f); }

Vec3 SceneObject::position() const {
    if (!alive()) return Vec3(0.0f);
    const SceneObject p = parent();
    if (!p) return RECORD().localPosition;
    // The parent's matrix is enough, because an object's own rotation and scale do not move its
    // origin.
    return Vec3(p.localToWorld() * glm::vec4(RECORD().localPosition, 1.0f));
}

void SceneObject::setPosition(Vec3 position) const {
    if (!alive()) return;
    const SceneObject p = parent();
    // Undoes the parent's matrix: under an unrotated parent at (10, 0, 0) with scale 2, the world
    // point (14, 0, 0) is stored as (2, 0, 0). This needs a parent matrix that can be inverted, so
    // no scale above may be zero.
    RECORD().localPosition = p ? Vec3(glm::inverse(p.localToWorld()) * glm::vec4(position, 1.0f)) : position;
    scene_->notePoseWritten(index_);
}

Quat SceneObject::rotation() const {
    if (!alive()) return math::identity();
    const SceneObject p = parent();
    // Recurses to the top using rotations alone, so scales in the hierarchy have no influence on
    // the result.
    return p ? glm::normalize(p.rotation() * RECORD().localRotation) : RECORD().localRotation;
}

void SceneObject::setRotation(Quat rotation) const {
    if (!alive()) return;
    const SceneObject p = parent();
    // World rotation is parent times local, so the parent's inverse has to stand on the left.
    RECORD().localRotation = glm::normalize(p ? glm::inverse(p.rotation()) * rotation : rotation);
    scene_->notePoseWritten(index_);
}

Vec3 SceneObject::eulerAngles() const { return math::toEuler(rotation()); }
void SceneObject::setEulerAngles(Vec3 degrees) const { setRotation(math::fromEuler(degrees)); }

Vec3 SceneObject::forward() const { return rotation() * math::kForward; }
Vec3 SceneObject::up() const { return rotation() * math::kUp; }
Vec3 SceneObject::right() const { return rotation() * math::kRight; }

void SceneObject::lookAt(Vec3 point, Vec3 worldUp) const {
    const Vec3 direction = point - position();
    // A point at the object's own position gives no direction to look in, so the rotation is kept.
    if (glm::length(direction) < 1e-6f) return;
    setRotation(math::lookRotation(direction, worldUp));
}

void SceneObject::rotateAround(Vec3 point, Vec3 axis, float degrees) const {
    if (!alive()) return;
    const Quat turn = math::angleAxis(degrees, axis);
    // The offset from the point is turned, not the position itself: half a turn about the y axis
    // around (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0).
    setPosition(point + turn * (position() - point));
    setRotation(turn * rotation());
}

// Multiplying on the right turns about the object's own axes; on the left it would turn about the
// parent's.
void SceneObject::rotateLocal(Vec3 degrees) const { setLocalRotation(localRotation() * math::fromEuler(degrees)); }

// The offset is rotated but not scaled, so its length is in world units whatever the object's
// scale.
void SceneObject::translateLocal(Vec3 offset) const { setPosition(position() + rotation() * offset); }

float SceneObject::alpha() const { return alive() ? RECORD().alpha : 0.0f; }
void SceneObject::setAlpha(float alpha) const {
    if (alive()) RECORD().alpha = alpha;
}
float SceneObject::effectiveAlpha() const {
    float result = 1.0f;
    // An alpha of 0.5 under a parent of 0.5 gives 0.25. A dead handle skips the loop and would
    // leave 1, hence the test on return.
    for (SceneObject o = *this; o; o = o.parent()) result *= o.alpha();
    return alive() ? result : 0.0f;
}

const std::vector<Behaviour*>& SceneObject::behaviours() const { return alive() ? RECORD().behaviours : kNoBehaviours; }

#undef RECORD

}  // namespace engine
