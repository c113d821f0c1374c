// Element checks, syntax rules and balancing rules alone, and parse in mode 2 at each validation
// level on a generated 837 input, so the cost of every level shows beside the one below it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/parse_run.h"
#include "validation/balancing_rules.h"
#include "validation/element_validator.h"
#include "validation/syntax_rules.h"
#include "x12bridge.h"

namespace {

// One input for the element checks. Codes is written with a comma on both sides of every code, as
// in ",AD,ER,HC,IV,WK,".
struct Checked {
    std::string Value;
    x12::Element Definition;
    std::string Codes;
};

// Type names are literals, which outlive every element, as a map's texts outlive its records.
x12::Element Def(const char* type, int32_t min, int32_t max) {
    x12::Element element;
    element.Tag = "1";
    element.T = x12::MapText(type);
    element.Min = min;
    element.Max = max;
    return element;
}

// Values as a claim carries them: qualifiers, names, amounts, counts, dates and times.
std::vector<Checked> ClaimValues() {
    // Each value keeps its length between the Min and Max beside it, and 85 and HC appear in their
    // own code lists. A value added here should do the same if the benchmark is to go on measuring
    // valid data.
    return {
        {"85", Def("X12_ID", 2, 3), ",41,40,85,87,IL,PR,QC,"},
        {"SMITH", Def("X12_AN", 1, 60), ""},
        {"JOHN Q", Def("X12_AN", 1, 35), ""},
        {"1234.56", Def("X12_R", 1, 18), ""},
        {"-15.5", Def("X12_R", 1, 18), ""},
        {"12", Def("X12_N0", 1, 15), ""},
        {"20261221", Def("X12_DT", 8, 8), ""},
        {"1200", Def("X12_TM", 4, 8), ""},
        {"HC", Def("X12_ID", 2, 2), ",AD,ER,HC,IV,WK,"},
    };
}

// Runs the type check and the length check on each value. The item rate counts values, not calls:
// nine values an iteration, two calls each.
void BM_ElementChecks(benchmark::State& state) {
    const std::vector<Checked> values = ClaimValues();
    const x12::ValidateOptions options;
    for (auto _ : state) {
        for (const Checked& c : values) {
            benchmark::DoNotOptimize(
                x12::ElementValidator::ValidateX12Type(c.Value, c.Definition, options, c.Codes));
            benchmark::DoNotOptimize(
                x12::ElementValidator::ValidateLength(c.Value, c.Definition, options));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

// The result of Parse is dereferenced unchecked, so each text must be a number under format;
// "1,000.25" needs the comma there. The sum starts anew in each iteration and comes to 2287.31.
void BM_DecimalParseAndSum(benchmark::State& state) {
    const std::vector<std::string> texts = {"1234.56", "40", "15.00", "-2.5", "1,000.25"};
    const x12::NumberFormat format = {".", ",", "+", "-"};
    for (auto _ : state) {
        x12::Decimal sum;
        for (const std::string& text : texts) sum = sum + *x12::Decimal::Parse(text, format);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

// One segment occurrence with three rules over six elements, two of them absent.
void BM_SegmentSyntaxRules(benchmark::State& state) {
    // In X12 notation P asks for all or none, C for the rest once the first is present, R for at
    // least one. Here 01 and 02 are both present, 03 is present without 04, and 05 satisfies
    // R0506, so the C rule alone is broken.
    const x12::TextSet rules = {"P0102", "C030405", "R0506"};
    const std::vector<std::string> values = {"A", "B", "C", "", "E", ""};
    std::vector<x12::ElementFinding> findings;
    for (auto _ : state) {
        x12::RuleContext context(rules, 40, 7);
        for (int32_t p = 1; p <= static_cast<int32_t>(values.size()); ++p) {
            if (!context.Collects(p)) continue;
            // Positions count from 1 and the vector from 0, hence p - 1. The last but one field is
            // 101 for the first element.
            context.Record({p, p - 1, 0, 0, 100 + p, values[static_cast<size_t>(p - 1)]});
        }
        context.Validate(findings);
        // Emptied in each iteration so that findings do not pile up over the run; the vector keeps
        // its capacity.
        findings.clear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A claim total against its lines: ten elements a segment, one of them summed.
void BM_BalancingAdd(benchmark::State& state) {
    x12::Rule definition;
    definition.Id = 1;
    definition.SubRules = {{std::vector<int32_t>{10, 2}}, {std::vector<int32_t>{20, 2}}};
    // The rule and index outlive the iterations, so each iteration adds the next segment to the
    // same rule.
    x12::BalancingRule rule(definition);
    std::vector<x12::ElementFinding> findings;
    int32_t index = 0;
    for (auto _ : state) {
        // Indexes 0, 5, 10 and so on are the total's segment 10; the four between them are lines,
        // segment 20.
        const int32_t segment = index % 5 == 0 ? 10 : 20;
        for (int32_t position = 1; position <= 10; ++position) {
            rule.Add(segment, index, 0, position, "12.50", findings);
        }
        ++index;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 10));
}

// The benchmark argument becomes the level in the configuration, for example
// {"validate":{"snip_level":3}}. GeneratedInput keeps its text, so the three levels parse the same
// input and generate it once.
void BM_ParseMode2_837(benchmark::State& state) {
    x12::bench::TimeParse(state, x12::bench::GeneratedInput("837", 32 << 20), 2,
                          "{\"validate\":{\"snip_level\":" + std::to_string(state.range(0)) + "}}");
}

}  // namespace

BENCHMARK(BM_ElementChecks);
BENCHMARK(BM_DecimalParseAndSum);
BENCHMARK(BM_SegmentSyntaxRules);
BENCHMARK(BM_BalancingAdd);
BENCHMARK(BM_ParseMode2_837)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
