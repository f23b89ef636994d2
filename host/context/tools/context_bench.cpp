// Prints how long building the application context takes and the median time of getFile for
// the largest embedded file. Figures only; nothing here passes or fails.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "dayloom/context/application_context.hpp"

using namespace dayloom::context;
using Clock = std::chrono::steady_clock;

namespace {

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Takes the samples by value so that sorting leaves the caller's vector as it was, and returns the
// element at index size / 2, which is the upper middle for an even count, e.g. index 100 of 200.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    constexpr int builds = 200;
    constexpr int lookups = 2000;

    std::vector<double> buildTimes;
    for (int i = 0; i < builds; ++i) {
        auto start = Clock::now();
        // The built context is discarded; only the time taken to build it is kept.
        ApplicationContext context = buildApplicationContext();
        buildTimes.push_back(microseconds(Clock::now() - start));
    }

    const EmbeddedFileTable& table = embeddedFileTable();
    const EmbeddedFile* largest = nullptr;
    std::size_t largestSize = 0;
    for (const EmbeddedFile& file : listFiles(table)) {
        // A file that getFile cannot decode counts as size 0, so it is never chosen as the
        // largest.
        std::size_t size = getFile(table, file.key).value_or(std::vector<std::uint8_t>{}).size();
        if (size > largestSize) {
            largestSize = size;
            largest = &file;
        }
    }
    // If no file yields at least one byte, there is nothing to time and the run ends with status
    // 1.
    if (!largest) {
        std::puts("no embedded file decodes");
        return 1;
    }

    std::vector<double> lookupTimes;
    std::size_t checksum = 0;
    for (int i = 0; i < lookups; ++i) {
        auto start = Clock::now();
        auto bytes = getFile(table, largest->key);
        lookupTimes.push_back(microseconds(Clock::now() - start));
        // Adding up the size of every result lets the run confirm at the end that each lookup
        // returned the whole file.
        checksum += bytes ? bytes->size() : 0;
    }

    std::printf("buildApplicationContext: median %.1f us, first %.1f us (%d builds)\n",
                median(buildTimes), buildTimes.front(), builds);
    // %.*s prints the key from its data and length, since the key is not passed as a
    // null-terminated string.
    std::printf("getFile %.*s (%zu bytes, %zu stored): median %.1f us (%d lookups)\n",
                static_cast<int>(largest->key.size()), largest->key.data(), largestSize,
                largest->stored.size(), median(lookupTimes), lookups);
    // Status 0 only if all 2000 lookups returned largestSize bytes each.
    return checksum == largestSize * lookups ? 0 : 1;
}
