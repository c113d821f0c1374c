#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace x12::bench {

// What GenerateX12 makes: interchanges of 850 (004010) or 837 professional (005010X222A1)
// transaction sets that the fixture maps in tests/data/maps cover.
struct GeneratorOptions {
    std::string Kind = "837";  // "850" or "837"
    size_t TargetBytes = 1 << 20;
    bool LineBreak = false;  // a line feed after every terminator
    int SetsPerGroup = 20;
    int GroupsPerInterchange = 3;
    uint32_t Seed = 1;
};

// At least one interchange; transaction sets are added until the text reaches TargetBytes, and
// the last interchange is always closed with its GE and IEA. Envelope counts and control numbers
// are consistent.
std::string GenerateX12(const GeneratorOptions& options);

}  // namespace x12::bench
