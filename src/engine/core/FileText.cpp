/*
 * Reads a file through one descriptor: open, check what was opened, then read until the system
 * reports the end. The type and size are asked of the descriptor and not of the name, so they
 * describe the very file that is read. Failures come back as a status and a sentence, without
 * text, and the descriptor is closed on every path.
 */
#include "engine/core/FileText.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// 16777216 gives "16 MiB", while 5000, not a whole number of mebibytes, gives "5000 bytes".
std::string mebibytes(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

FileText failed(FileText::Status status, std::string problem) {
    FileText result;
    result.status = status;
    result.problem = std::move(problem);
    return result;
}

// Owns the descriptor, so that each early return closes it; copying is barred because two owners
// would close it twice.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

FileText readFileText(const std::filesystem::path& file, std::size_t maxBytes) {
    // The system would read a name cut at its first NUL byte: another file.
    if (file.native().find('\0') != std::string::npos)
        return failed(FileText::Status::Unreadable, "its name holds a NUL byte");
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const FileHandle fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        const std::string why = std::error_code(error, std::generic_category()).message();
        return failed(error == ENOENT || error == ENOTDIR ? FileText::Status::Missing : FileText::Status::Unreadable,
                      "it cannot be read (" + why + ")");
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failed(FileText::Status::Unreadable,
                      "it cannot be read (" + std::error_code(errno, std::generic_category()).message() + ")");
    if (!S_ISREG(info.st_mode))
        return failed(FileText::Status::NotRegular,
                      std::string("it is ") + kindOf(info.st_mode) + ", not a regular file");
    // Turns away a file already too large before memory is set aside for it.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return failed(FileText::Status::TooLarge, "it is larger than " + mebibytes(maxBytes));

    FileText result;
    result.text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    // The size may change while reading; one byte past the limit is enough to know.
    for (;;) {
        // A full buffer must grow before the next read, as asking for zero bytes would return 0
        // and look like the end. A 10-byte file fills its 10 bytes, grows to 4096 and only then
        // reads 0.
        if (have == result.text.size()) {
            if (have > maxBytes) return failed(FileText::Status::TooLarge, "it is larger than " + mebibytes(maxBytes));
            result.text.resize(std::min(maxBytes + 1, std::max<std::size_t>(have * 2, 4096)));
        }
        const ssize_t n = ::read(fd.get(), result.text.data() + have, result.text.size() - have);
        if (n < 0) {
            // A signal came before any byte was read, so the same read is tried again.
            if (errno == EINTR) continue;
            return failed(FileText::Status::Unreadable,
                          "it cannot be read (" + std::error_code(errno, std::generic_category()).message() + ")");
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) return failed(FileText::Status::TooLarge, "it is larger than " + mebibytes(maxBytes));
    // Cuts off the unused tail of the buffer.
    result.text.resize(have);
    result.status = FileText::Status::Read;
    return result;
}

}  // namespace engine
