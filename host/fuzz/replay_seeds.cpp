// Feeds every file of the folders it is given to a fuzz target's entry point, once each, in name
// order: the target's seeds run as a test in the normal build, without libFuzzer. A failing
// check in the target aborts, so the exit status tells whether every seed passed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> seedsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::filesystem::path& seed : seedsIn(argv[i])) {
            std::ifstream in(seed, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            std::printf("%s\n", seed.filename().c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++replayed;
        }
    }
    // A folder without seeds would pass without testing anything.
    if (replayed == 0) {
        std::fprintf(stderr, "no seeds to replay\n");
        return 1;
    }
    std::printf("%zu seeds replayed\n", replayed);
    return 0;
}
