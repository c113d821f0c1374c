/*
 * Joins message, version, agency and format into one key, with an underscore after the message
 * alone.
 */
#include "model/message_context.h"

namespace x12 {

std::string MessageContext::GetId() const {
    std::string id;
    id.reserve(Message.size() + Version.size() + Agency.size() + Format.size() + 1);
    id += Message;
    id += '_';
    id += Version;
    id += Agency;
    id += Format;
    return id;
}

}  // namespace x12
