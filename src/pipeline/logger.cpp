#include "pipeline/logger.h"

namespace x12 {

void Log(int32_t, std::string_view) noexcept {}
void Trace(std::string_view) noexcept {}

}  // namespace x12
