// The loader's place in a data file: which file, which JSON pointer, which
// object is being filled. Errors are raised from here, and object references
// are handed to whoever resolves them once every object of the load exists.
#pragma once

#include "engine/scene/TypeRegistry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::data {

// One segment of a JSON pointer, with "~" and "/" escaped.
std::string escapePointerSegment(std::string_view segment);

class DataReader final : public FieldReader {
public:
    struct Position {
        std::string file;
        std::string pointer;
        SceneObject self;
        std::vector<std::size_t> marks;  // pointer lengths before each push
    };
    using ReferenceSink = std::function<void(const nlohmann::json&, std::function<void(SceneObject)>)>;

    explicit DataReader(ReferenceSink sink) : sink_(std::move(sink)) {}

    [[noreturn]] void fail(const std::string& expected, const std::string& subPath = "") const override;
    SceneObject self() const override { return position_.self; }
    void resolveObject(const nlohmann::json& value, std::function<void(SceneObject)> assign) override;
    void push(const std::string& segment) override;
    void pop() override;

    void setSelf(SceneObject object) { position_.self = object; }
    const Position& position() const { return position_; }
    // Moves to another place (a prefab file, a deferred reference's field)
    // and returns the place left, to come back to.
    Position exchange(Position position);

private:
    ReferenceSink sink_;
    Position position_;
};

// Steps one segment deeper for the lifetime of the guard.
class PointerStep {
public:
    PointerStep(FieldReader& reader, const std::string& segment) : reader_(reader) { reader_.push(segment); }
    ~PointerStep() { reader_.pop(); }
    PointerStep(const PointerStep&) = delete;
    PointerStep& operator=(const PointerStep&) = delete;

private:
    FieldReader& reader_;
};

// Stands at another place for the lifetime of the guard.
class PlaceGuard {
public:
    PlaceGuard(DataReader& reader, DataReader::Position place)
        : reader_(reader), saved_(reader.exchange(std::move(place))) {}
    ~PlaceGuard() { reader_.exchange(std::move(saved_)); }
    PlaceGuard(const PlaceGuard&) = delete;
    PlaceGuard& operator=(const PlaceGuard&) = delete;

private:
    DataReader& reader_;
    DataReader::Position saved_;
};

}  // namespace engine::data
