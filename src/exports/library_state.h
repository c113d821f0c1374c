#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "model/model_client.h"
#include "model/shared_slot.h"

namespace x12 {

class X12Reader;
class X12Writer;

// Process-wide state kept between calls, guarded by one lock. Logging has a lock of its own, so
// an export may log while it holds this one.
struct LibraryState {
    std::mutex lock;
    // The current model client; parse and start_split take one reference and keep it.
    SharedSlot<const IModelClient> modelsMap;
    // The split in progress and the merge in progress.
    std::shared_ptr<X12Reader> x12Reader;
    // Set when the last step of that split failed: it answers 501 until replaced or dropped.
    bool splitFlushFailed = false;
    std::shared_ptr<X12Writer> x12Writer;
    // The one pending result shared by split and merge.
    std::optional<std::string> result;
};

LibraryState& State();

}  // namespace x12
