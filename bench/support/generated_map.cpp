/*
 * Builds the JSON text by appending one section after another to a single string. Entries in the
 * loops end with a comma, and closing a section overwrites the last comma with a bracket, so every
 * loop has to write at least one entry. All values come from the loop counters, so each call
 * returns the same text.
 */
#include "support/generated_map.h"

namespace x12::bench {

// A map shaped like a large transaction-set map: code lists, elements, composites, segments,
// loops and terms with JSON names, about 1 MB in all.
std::string GeneratedMap() {
    std::string json = "{\"Codes\":{";
    // Keys run from 7919 to 11878500 in steps of 7919. The Elements loop uses the same keys, so
    // each element has a code list under its own key.
    for (int id = 1; id <= 1500; ++id) {
        json += "\"" + std::to_string(id * 7919) + "\":{\"C\":\",";
        // Gives ",10,11," and so on up to "21,", with a comma on both sides of each code.
        for (int code = 0; code < 12; ++code) json += std::to_string(10 + code) + ",";
        json += "\",\"P\":null},";
    }
    json.back() = '}';
    json += ",\"Elements\":{";
    for (int id = 1; id <= 1500; ++id) {
        json += "\"" + std::to_string(id * 7919) + "\":{\"Tag\":\"" + std::to_string(id) +
                "\",\"Min\":1,\"Max\":35,\"T\":\"X12_AN\"},";
    }
    json.back() = '}';
    json += ",\"Composites\":{";
    // Composite keys are negative, -1 to -200, which keeps them apart from the positive segment
    // keys.
    for (int id = 1; id <= 200; ++id) {
        json += "\"" + std::to_string(-id) + "\":{\"Tag\":\"C0" + std::to_string(id) +
                "\",\"Rules\":[\"P0102\"],\"S\":[1,2,3,4]},";
    }
    json.back() = '}';
    json += ",\"Segments\":{";
    // Tags repeat every 97 segments, so segments 1 and 98 are both S1 under different keys.
    // Segment 1 lists 11 to 18.
    for (int id = 1; id <= 600; ++id) {
        json += "\"" + std::to_string(id) + "\":{\"Tag\":\"S" + std::to_string(id % 97) +
                "\",\"FC\":" + std::to_string(id * 7919) +
                ",\"SC\":0,\"Rules\":[\"P0203\",\"C0405\"],\"SeqC\":null,\"S\":[";
        for (int e = 1; e <= 8; ++e) json += std::to_string(id * 10 + e) + ",";
        json.back() = ']';
        json += "},";
    }
    json.back() = '}';
    json += ",\"Groups\":{";
    for (int id = 1; id <= 300; ++id) {
        json += "\"" + std::to_string(100000 + id) + "\":{\"Tag\":\"" + std::to_string(2000 + id) +
                "\",\"S\":[" + std::to_string(id * 3) + "," + std::to_string(id * 3 + 1) + "]},";
    }
    json.back() = '}';
    json +=
        ",\"Messages\":{\"837\":{\"Format\":\"X12\",\"Version\":\"005010X222A1\","
        "\"Model\":null,\"Type\":\"837\",\"S\":[1,2,3]}},\"Terms\":{";
    // This section fills the map up to the wanted size, so its entry count depends on the sections
    // above. They must stay under 1000000 bytes together, or no term is written and the closing
    // brace replaces the opening one. Term 20 gets Id 58380, P 2 and PId 2.
    for (int o = 1; json.size() < 1000000; ++o) {
        json += "\"" + std::to_string(o) + "\":{\"Id\":" + std::to_string(o * 7919 % 100000) +
                ",\"L\":2,\"T\":2,\"O\":" + std::to_string(o) + ",\"P\":" + std::to_string(o % 9) +
                ",\"U\":\"M\",\"R\":\"1\",\"D\":\"SubscriberIdentificationCode_" +
                std::to_string(o % 9) + "\",\"PId\":" + std::to_string(o / 9) + "},";
    }
    json.back() = '}';
    json +=
        ",\"Rules\":[{\"Id\":1,\"SubRules\":[{\"Elements\":[10,2]},{\"Elements\":[20,1]}]}],"
        "\"OrdinalIndex\":200000}";
    return json;
}

}  // namespace x12::bench
