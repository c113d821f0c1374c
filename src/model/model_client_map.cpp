#include "model/model_client_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/regular_file.h"
#include "model/exceptions.h"

namespace x12 {

namespace {

// Both texts must be non-empty, which TemplateMap::GetFormat checks first. "maps" and "a.json"
// give "maps/a.json"; a name starting with "/" replaces the location.
std::string JoinPath(const std::string& location, const std::string& name) {
    if (name.front() == '/') return name;
    if (location.back() == '/') return location + name;
    return location + '/' + name;
}

// Whether the path names anything, file or directory, with its status; a path holding a null
// character names nothing.
bool PathStatus(const std::string& path, struct stat& status) {
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &status) == 0;
}

[[noreturn]] void ReadFailed(const std::string& path, const std::string& problem) {
    throw X12Exception("Could not read the map file '" + path + "': " + problem);
}

// Reads at most the map limit: a file that grows while it is read is cut off there. status is the
// path's, just taken.
std::string ReadWholeFile(const std::string& path, struct stat& status) {
    std::string problem;
    const int fd = OpenRegularFile(path, O_RDONLY, status, problem, true);
    if (fd < 0) ReadFailed(path, problem);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const size_t limit = ModelClientApi::MaxMapBytes();
    // A file already over the limit is not read at all.
    if (status.st_size > 0 && static_cast<uint64_t>(status.st_size) > limit) {
        ModelClientApi::MapTooLarge("file '" + path + "'");
    }

    // Room for one byte more than the limit shows a file that grew past it.
    std::string bytes;
    bytes.resize(std::min<size_t>(
        status.st_size > 0 ? static_cast<size_t>(status.st_size) + 1 : 4096, limit + 1));
    size_t filled = 0;
    while (filled <= limit) {
        if (filled == bytes.size()) bytes.resize(std::min(bytes.size() * 2, limit + 1));
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            ReadFailed(path, ErrnoText());
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > limit) ModelClientApi::MapTooLarge("file '" + path + "'");
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string TemplateMap::GetFormat() const {
    if (!Name || Name->empty()) throw ModelException("Model file name  is missing.");
    if (!Location || Location->empty()) throw ModelException("Model file location  is missing.");
    const std::string path = JoinPath(*Location, *Name);
    struct stat status {};
    if (!PathStatus(path, status))
        throw ModelException("Could not find a part of the path '" + path + "'.");
    if (Type != 1) throw ModelException("Map type " + std::to_string(Type) + " is not supported.");
    return ReadWholeFile(path, status);
}

ModelClientMap::ModelClientMap(TemplateResolver resolver) : _resolver(std::move(resolver)) {
    if (_resolver.Default && !_resolver.Default->empty()) {
        _apiClient = std::make_unique<const ModelClientApi>(*_resolver.Default);
    }
}

std::optional<std::string> ModelClientMap::GetFormat(std::string_view format,
                                                     std::string_view agency,
                                                     std::string_view version,
                                                     std::string_view message,
                                                     std::string_view model) const {
    std::optional<std::string> local = _resolver.GetFormat(format, version, message, model);
    // An empty local text counts as no map only when there is a service to ask; otherwise it is
    // returned as it is. An exception from the resolver ends the call before the service is tried.
    if ((local && !local->empty()) || !_apiClient) return local;
    return _apiClient->GetFormat(format, agency, version, message, model);
}

}  // namespace x12
