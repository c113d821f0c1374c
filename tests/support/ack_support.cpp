/*
 * Filters a set's findings by an inclusive code range and generates acknowledgments under a fixed
 * clock, so that an expected text can hold a literal date and time.
 */
#include "support/ack_support.h"

#include <ctime>

#include "validation/x12_ack.h"

namespace x12::test {

std::vector<ErrorSet> InRange(ValidationSet& set, int32_t first, int32_t last) {
    std::vector<ErrorSet> found;
    for (const ErrorSet& error : set.Errors()) {
        if (error.Code >= first && error.Code <= last) found.push_back(error);
    }
    return found;
}

std::string FixedAck(ValidationRun& run, std::optional<AckOptions> options) {
    X12Ack ack([] {
        std::tm moment{};
        // std::tm counts years from 1900 and months from 0, so 11 is December.
        moment.tm_year = 2026 - 1900;
        moment.tm_mon = 11;
        moment.tm_mday = 21;
        moment.tm_hour = 9;
        moment.tm_min = 5;
        return moment;
    });
    return ack.Generate(run.Set(), &run.Separators(), options);
}

}  // namespace x12::test
