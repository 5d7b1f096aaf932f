// The error every data file reading throws: it names the file, the JSON path
// and what was expected, so a fault in a scene, a prefab or the save file
// reads the same wherever it is found.
#pragma once

#include "engine/core/Text.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

// A fault in a data file: which file, where in it (a JSON pointer such as
// "/objects/2/behaviours/0/speed") and what was expected there. The message
// is safe to print: data text in it cannot carry terminal controls.
class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string path, std::string expected)
        : std::runtime_error(safeForMessage(file + ": " + (path.empty() ? "/" : path) + ": expected " + expected)),
          file_(std::move(file)),
          path_(std::move(path)),
          expected_(std::move(expected)) {}
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& expected() const { return expected_; }

private:
    std::string file_;
    std::string path_;
    std::string expected_;
};

}  // namespace engine
