#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace x12 {

// A source of map JSON bytes for one transaction set.
class IModelClient {
public:
    virtual ~IModelClient() = default;
    // The map JSON, or nullopt when this source has none. Failures are raised as exceptions.
    virtual std::optional<std::string> GetFormat(std::string_view format, std::string_view agency,
                                                 std::string_view version,
                                                 std::string_view message,
                                                 std::string_view model) const = 0;
};

}  // namespace x12
