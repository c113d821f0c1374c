#include "support/fixture_maps.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "exports/library_state.h"

namespace x12::bench {

// The unnamed arguments play no part in the choice, and a missing file gives nullopt.
std::optional<std::string> FixtureMaps::GetFormat(std::string_view, std::string_view,
                                                  std::string_view version,
                                                  std::string_view message,
                                                  std::string_view) const {
    std::ifstream file(std::string(X12B_TEST_DATA) + "/maps/" + std::string(message) + "_" +
                       std::string(version) + ".json");
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void UseFixtureMaps() { State().modelsMap.store(std::make_shared<FixtureMaps>()); }

}  // namespace x12::bench
