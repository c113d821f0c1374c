#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/model_client.h"

namespace x12::bench {

// Serves the fixture maps of tests/data/maps by transaction set and version.
class FixtureMaps final : public IModelClient {
  public:
    std::optional<std::string> GetFormat(std::string_view format, std::string_view agency,
                                         std::string_view version, std::string_view message,
                                         std::string_view model) const override;
};

// Makes the fixture maps the library's current model client.
void UseFixtureMaps();

}  // namespace x12::bench
