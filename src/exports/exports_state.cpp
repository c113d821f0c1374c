#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/logger.h"
#include "exports/export_guard.h"
#include "exports/library_state.h"
#include "model/errors_list.h"
#include "model/model_client_map.h"
#include "model/template_resolver.h"
#include "x12bridge.h"

namespace {

char* CopyText(std::string_view text) noexcept {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

}  // namespace

extern "C" int32_t set_map(const uint8_t* mapConfig, int32_t mapConfigLength) {
    if (mapConfig == nullptr || mapConfigLength < 1) return X12B_NULL_INPUT;
    return x12::Guarded([&] {
        std::optional<x12::TemplateResolver> resolver =
            x12::TemplateResolver::Read(std::string_view(reinterpret_cast<const char*>(mapConfig),
                                                         static_cast<size_t>(mapConfigLength)));
        if (!resolver) return X12B_MAP_CONFIG_NULL;
        x12::LibraryState& state = x12::State();
        std::lock_guard lock(state.lock);
        state.modelsMap.store(std::make_shared<const x12::ModelClientMap>(std::move(*resolver)));
        return X12B_OK;
    });
}

extern "C" char* get_error(int32_t code) {
    std::string_view text = "Contact " X12B_SUPPORT_ADDRESS;
    if (const x12::ErrorContext* context = x12::ErrorsList::Find(code)) text = context->Message;
    if (char* copy = CopyText(text)) return copy;
    x12::LogFailure("Out of memory while copying an error text");
    return CopyText(text);
}

extern "C" void free_error(char* text) { std::free(text); }

extern "C" int32_t clear_cache(void) {
    return x12::Guarded([] {
        x12::LibraryState& state = x12::State();
        std::lock_guard lock(state.lock);
        state.result.reset();
        state.x12Reader.reset();
        state.x12Writer.reset();
        state.modelsMap.store(nullptr);
        x12::CloseLog(false);
        return X12B_OK;
    });
}

extern "C" int32_t get_app_version(int32_t* version) {
    if (version != nullptr) *version = X12B_VERSION_NUMBER;
    return X12B_OK;
}
