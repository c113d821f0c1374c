#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ack_support.h"
#include "support/corpus.h"
#include "support/split_support.h"

using namespace x12::testing;

namespace {

// The "ack" member of a validation-result JSON, unescaped, or "<none>".
std::string AckOf(const std::string& validation) {
    const boost::json::object result = boost::json::parse(validation).as_object();
    const boost::json::value* ack = result.if_contains("ack");
    return ack ? std::string(ack->as_string()) : "<none>";
}

}  // namespace

TEST(AckExports, ParseTakesItsOptionsFromTheAckSection) {
    SplitState state;
    const std::string order = FixtureX12("850_purchase_order.x12");
    struct Case {
        int32_t mode;
        std::string config;
        std::string functional;
    };
    const std::vector<Case> cases = {
        {3, "", "ST*999*0001"},
        {3, R"({"ack":{"gen997":true}})", "ST*997*0001"},
        {3, R"({"validate":{},"ack":{"GEN997":true}})", "ST*997*0001"},
        {2, R"({"ack":{"gen997":true}})", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const std::string ack = AckOf(x12::test::ValidationOf(order, c.mode, c.config));
        if (c.functional == "<none>") {
            EXPECT_EQ(ack, "<none>");
        } else {
            EXPECT_EQ(ack.substr(0, 4), "ISA*");
            EXPECT_NE(ack.find(c.functional), std::string::npos) << ack;
            EXPECT_EQ(x12::test::ReadBack(ack), "[]") << ack;
        }
    }
}

TEST(AckExports, SplitUsesTheAckSectionOnlyBesideAValidateSection) {
    SplitState state;
    const std::string order = FixtureX12("850_purchase_order.x12");
    struct Case {
        std::string config;
        std::string functional;
    };
    const std::vector<Case> cases = {
        {R"({"split":{"segment_id":"ST"},"ack":{"gen997":true}})", "ST*999*0001"},
        {R"({"split":{"segment_id":"ST"},"validate":{},"ack":{"gen997":true}})", "ST*997*0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_EQ(StartSplit(order, 3, c.config), X12B_OK);
        const SplitRun run = RunSplit();
        ASSERT_EQ(run.Code, X12B_OK);
        const std::string ack = AckOf(run.Final.substr(static_cast<size_t>(run.FinalJsonSize)));
        EXPECT_NE(ack.find(c.functional), std::string::npos) << run.Final;
        EXPECT_EQ(x12::test::ReadBack(ack), "[]") << ack;
    }
}

// The acknowledgments of the real files that the fixture maps cover read back without a finding.
TEST(AckExports, AcknowledgmentsOfRealFilesReadBack) {
    X12B_SKIP_WITHOUT_CORPUS();
    SplitState state;
    int acknowledged = 0;
    for (const x12test::ManifestRow& row : x12test::ManifestRows()) {
        const bool covered =
            (row.Set == "850" && row.Version == "004010") ||
            (row.Set.rfind("837 (professional)", 0) == 0 && row.Version == "005010X222A1");
        if (!covered) continue;
        SCOPED_TRACE(row.File);
        for (const char* config : {"", R"({"ack":{"gen997":true}})"}) {
            const std::string validation =
                x12::test::ValidationOf(ReadFile(X12B_CORPUS_DIR "/" + row.File), 3, config);
            ASSERT_EQ(validation.front(), '{') << validation;
            const std::string ack = AckOf(validation);
            EXPECT_EQ(x12::test::ReadBack(ack), "[]") << ack;
            ++acknowledged;
        }
    }
    EXPECT_GT(acknowledged, 0);
}
