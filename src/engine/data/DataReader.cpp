#include "engine/data/DataReader.h"

namespace engine::data {

std::string escapePointerSegment(std::string_view segment) {
    std::string escaped;
    escaped.reserve(segment.size());
    for (char c : segment) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return escaped;
}

void DataReader::fail(const std::string& expected, const std::string& subPath) const {
    std::string path = position_.pointer;
    // Codecs may pass a bare member name or a pointer fragment of their own.
    if (!subPath.empty()) path += (subPath.front() == '/' ? "" : "/") + subPath;
    throw DataError(position_.file, path, expected);
}

void DataReader::resolveObject(const nlohmann::json& value, std::function<void(SceneObject)> assign) {
    sink_(value, std::move(assign));
}

void DataReader::push(const std::string& segment) {
    position_.marks.push_back(position_.pointer.size());
    position_.pointer += '/';
    position_.pointer += escapePointerSegment(segment);
}

void DataReader::pop() {
    if (position_.marks.empty()) return;
    position_.pointer.resize(position_.marks.back());
    position_.marks.pop_back();
}

DataReader::Position DataReader::exchange(Position position) {
    // Each place keeps its own marks, so a codec that failed between a push
    // and its pop cannot shift the place that is returned to.
    Position left = std::move(position_);
    position_ = std::move(position);
    return left;
}

}  // namespace engine::data
