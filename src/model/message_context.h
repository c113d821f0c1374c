#pragma once

#include <optional>
#include <string>

namespace x12 {

// The identity of one transaction set, read from its ST segment and the last GS.
class MessageContext {
  public:
    std::string Format;
    std::string Version;
    std::string Agency;
    std::string Message;
    std::optional<std::string> Model;
    std::string ControlNumber;
    std::string BaseVersion;
    std::optional<std::string> Release;

    // The key of the transaction set's Message in the running map, e.g. "850_004010ASCX12".
    std::string GetId() const;
};

}  // namespace x12
