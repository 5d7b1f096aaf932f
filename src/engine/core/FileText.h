// Reading a whole data file into memory, safely: only regular files (a FIFO
// or a device named by mistake would block for ever or never end), and only
// up to a size far above any real file, so a wrong name fails quickly with
// a message instead of filling the memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Scenes, prefabs, controller and sound files, input scripts.
constexpr std::size_t kMaxDataFileBytes = 16u << 20;

struct FileText {
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };

    Status status = Status::Unreadable;
    std::string text;     // the whole file when Read
    std::string problem;  // otherwise what is wrong, e.g. "it is a FIFO, not a regular file"

    bool ok() const { return status == Status::Read; }
};

// Never blocks on a FIFO: the file is opened without waiting and checked
// before anything is read.
FileText readFileText(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace engine
