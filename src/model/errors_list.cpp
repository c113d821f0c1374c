#include "model/errors_list.h"

#include "model/exceptions.h"

namespace x12 {

const std::unordered_map<int32_t, ErrorContext>& ErrorsList::Contexts() {
    static const std::unordered_map<int32_t, ErrorContext> contexts;
    return contexts;
}

const std::unordered_map<int32_t, std::string>& ErrorsList::AckCodes() {
    static const std::unordered_map<int32_t, std::string> codes;
    return codes;
}

const std::string& ErrorsList::GetMessage(int32_t code) {
    const ErrorContext* context = Find(code);
    if (context == nullptr) throw X12Exception("No such error code: " + std::to_string(code));
    return context->Message;
}

const std::string& ErrorsList::GetAckCode(int32_t code) {
    auto it = AckCodes().find(code);
    if (it == AckCodes().end()) throw X12Exception("No such error code: " + std::to_string(code));
    return it->second;
}

const ErrorContext* ErrorsList::Find(int32_t code) noexcept {
    auto it = Contexts().find(code);
    return it == Contexts().end() ? nullptr : &it->second;
}

}  // namespace x12
