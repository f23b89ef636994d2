#pragma once

#include <string>
#include <string_view>

namespace dayloom::bench {

inline constexpr int kBatches = 20;
inline constexpr int kCallsPerBatch = 50;

// A page script that makes kBatches * kCallsPerBatch (1,000) calls one after another, each
// through `callExpression` (a JavaScript expression giving a promise), and resolves with the
// median over the batches of one call's mean time, in microseconds. The page's clock ticks in
// whole milliseconds, too coarse to time a single call.
inline std::string roundTripScript(std::string_view callExpression) {
    return "const means = [];\n"
           "for (let batch = 0; batch < " +
           std::to_string(kBatches) +
           "; batch++) {\n"
           "  const start = performance.now();\n"
           "  for (let i = 0; i < " +
           std::to_string(kCallsPerBatch) + "; i++) await " + std::string(callExpression) +
           ";\n"
           "  means.push((performance.now() - start) / " +
           std::to_string(kCallsPerBatch) +
           ");\n"
           "}\n"
           "means.sort((a, b) => a - b);\n"
           "return Math.round(means[means.length >> 1] * 1000);\n";
}

}  // namespace dayloom::bench
