/*
 * Supplies map JSON from local files and, failing that, from the online service. ModelClientMap
 * keeps the resolver and, when a subscription key is configured, a ModelClientApi, which its
 * GetFormat asks when the resolver yields nothing or an empty text. TemplateMap checks its
 * settings, joins location and name into a path and reads that file whole; what goes wrong there
 * surfaces as an exception.
 */
#include "model/model_client_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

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

// Any path that exists, file or directory; a path holding a null character names nothing.
bool PathExists(const std::string& path) {
    // The system calls would stop at the null character and use a different, shorter path.
    if (path.find('\0') != std::string::npos) return false;
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

[[noreturn]] void ReadFailed(const std::string& path, int error) {
    throw X12Exception("Could not read the map file '" + path +
                       "': " + std::error_code(error, std::generic_category()).message());
}

std::string ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ReadFailed(path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) ReadFailed(path, errno);
    if (S_ISDIR(status.st_mode)) ReadFailed(path, EISDIR);

    std::string bytes;
    // The file size is only a first guess, as reading goes on until read returns 0. A 10,000-byte
    // file can fill the buffer at once; it then doubles to 20,000 for the read that finds the end,
    // and is cut back to 10,000.
    bytes.resize(status.st_size > 0 ? static_cast<size_t>(status.st_size) : 4096);
    size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            ReadFailed(path, errno);
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string TemplateMap::GetFormat() const {
    if (!Name || Name->empty()) throw ModelException("Model file name  is missing.");
    if (!Location || Location->empty()) throw ModelException("Model file location  is missing.");
    const std::string path = JoinPath(*Location, *Name);
    if (!PathExists(path))
        throw ModelException("Could not find a part of the path '" + path + "'.");
    if (Type != 1) throw ModelException("Map type " + std::to_string(Type) + " is not supported.");
    return ReadWholeFile(path);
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
