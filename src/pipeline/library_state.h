#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "model/model_client.h"
#include "model/shared_slot.h"

namespace x12 {

class X12Reader;
class X12Writer;
class LogWriter;

// Process-wide state kept between calls. The lock is recursive because exports that hold it may
// log, and logging takes it too.
struct LibraryState {
    std::recursive_mutex lock;
    // The current model client; parse and start_split take one reference and keep it.
    SharedSlot<const IModelClient> modelsMap;
    // The split in progress and the merge in progress.
    std::shared_ptr<X12Reader> x12Reader;
    // Set when the last step of that split failed: it answers 501 until replaced or dropped.
    bool splitFlushFailed = false;
    std::shared_ptr<X12Writer> x12Writer;
    // The one pending result shared by split and merge.
    std::optional<std::string> result;
    // The open log file and its path; the level is read without the lock.
    std::shared_ptr<LogWriter> logWriter;
    std::optional<std::string> logPath;
    std::atomic<int32_t> logLevel{std::numeric_limits<int32_t>::max()};
};

LibraryState& State();

}  // namespace x12
