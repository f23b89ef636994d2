// Feeds arbitrary request addresses to page serving: the requested path, its table key and the
// content type. A key always starts with "/" and holds no "\", and with "index.html" in the
// table every request is answered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "page_serving.hpp"

namespace {

using namespace dayloom::host;

const std::map<std::string, std::string, std::less<>> kFiles = {
    {"/index.html", "<!doctype html><html></html>"},
    {"/settings.html", "<!doctype html><p>settings</p>"},
    {"/_app/env.js", "export const env = {};"},
    {"/keswold-logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
    {"/_app/version.json", "{\"version\":\"1\"}"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const FileLookup lookup = [](std::string_view key) -> std::optional<std::string> {
        const auto found = kFiles.find(key);
        if (found == kFiles.end()) return std::nullopt;
        return found->second;
    };
    for (const std::string& uri :
         {std::string(kPageOrigin) + std::string(input), std::string(input)}) {
        const std::string path = requestedPath(uri, kPageOrigin);
        const std::string key = fileKeyFor(path);
        if (key.empty() || key.front() != '/' || key.find('\\') != std::string::npos) std::abort();
        if (!servePage(uri, kPageOrigin, lookup)) std::abort();
    }
    (void)contentTypeFor(input, input);
    return 0;
}
