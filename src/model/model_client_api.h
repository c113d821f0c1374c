#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "model/model_client.h"

namespace x12 {

// The model client of the online format service: one GET per map, nothing cached.
class ModelClientApi final : public IModelClient {
  public:
    // Also makes the process-wide HTTP client anew (Init).
    explicit ModelClientApi(std::string subscriptionKey);

    // Installs a new process-wide HTTP client; requests already running keep the one they took.
    static void Init();

    std::optional<std::string> GetFormat(std::string_view format, std::string_view agency,
                                         std::string_view version, std::string_view message,
                                         std::string_view model) const override;

    // Internal settings, not exported: the service endpoint (a base address ending in "/", taken
    // by clients made afterwards) and the whole-request time-out (taken by the next Init).
    static void SetEndpoint(std::string endpoint);
    static void SetTimeout(std::chrono::milliseconds timeout);

    // The largest map taken from a map file or a download (the build setting
    // X12B_MAX_MAP_BYTES); internally settable, so that tests need no huge bodies.
    static size_t MaxMapBytes();
    static void SetMaxMapBytes(size_t limit);
    // The failure for a map over that limit, naming where it came from.
    [[noreturn]] static void MapTooLarge(const std::string& source);

  private:
    std::string _subscriptionKey;
    std::string _baseUrl;
};

}  // namespace x12
