#include "support/baseline.h"

#include <cstring>

namespace x12::bench {

// Aligned so that its speed does not depend on where the linker happens to place it: unaligned,
// it runs up to a tenth slower in some builds.
[[gnu::aligned(64)]] void BaselineJson(std::string_view x12, ByteBuffer& out) {
    out.Clear();
    if (x12.size() < 106) return;
    const char element = x12[3];
    const char terminator = x12[105];
    JsonWriter json(&out);
    json.StartArray();
    const char* p = x12.data();
    const char* const end = p + x12.size();
    while (p < end) {
        while (p < end && (*p == '\r' || *p == '\n')) ++p;
        if (p == end) break;
        const char* stop = static_cast<const char*>(std::memchr(p, terminator, end - p));
        if (stop == nullptr) stop = end;
        json.StartArray();
        while (true) {
            const char* cut = static_cast<const char*>(std::memchr(p, element, stop - p));
            if (cut == nullptr) cut = stop;
            json.WriteString(std::string_view(p, cut - p));
            if (cut == stop) break;
            p = cut + 1;
        }
        json.EndArray();
        p = stop == end ? end : stop + 1;
    }
    json.EndArray();
}

}  // namespace x12::bench
