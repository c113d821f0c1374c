#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace x12 {

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

namespace {

// The reason for a path that exists but is no regular file.
const char* NotRegular(mode_t mode) {
    return S_ISDIR(mode) ? "Is a directory" : "Not a regular file";
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, struct stat& status, std::string& problem,
                    bool statusTaken) {
    // Refused before opening, so that no device is ever opened; checked again on the open
    // descriptor, as the path may have been replaced meanwhile.
    if ((statusTaken || ::stat(path.c_str(), &status) == 0) && !S_ISREG(status.st_mode)) {
        problem = NotRegular(status.st_mode);
        return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = ErrnoText();
        return -1;
    }
    if (::fstat(fd, &status) != 0) {
        problem = ErrnoText();
    } else if (!S_ISREG(status.st_mode)) {
        problem = NotRegular(status.st_mode);
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace x12
