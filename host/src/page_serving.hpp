#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dayloom::host {

// The pages' private origin: every embedded file is served under it and nothing else is.
inline constexpr std::string_view kPageScheme = "dayloom";
inline constexpr std::string_view kPageOrigin = "dayloom://localhost";

// Answers a file's decompressed bytes by its table key ("/index.html"), or nothing.
using FileLookup = std::function<std::optional<std::string>(std::string_view key)>;

struct ServedPage {
    std::string bytes;
    std::string contentType;
};

// The path a request names, relative to the origin, with query and fragment cut off, one
// trailing "/" dropped and percent escapes decoded: "dayloom://localhost/a%20b/?q" → "a b";
// the bare origin gives "index.html".
std::string requestedPath(std::string_view uri, std::string_view origin);

// The table key for a requested path: "_app\\x.js" → "/_app/x.js".
std::string fileKeyFor(std::string_view path);

// The content type from the served bytes and the requested path: a ".svg" path by its
// extension, else a recognised signature other than "text/plain", else the extension.
std::string contentTypeFor(std::string_view bytes, std::string_view path);

// The content type that the extension table gives: "a/b.mjs" → "text/javascript"; paths with
// an unknown extension or none are "text/html".
std::string_view contentTypeByExtension(std::string_view path);

// The type that a file's leading bytes announce ("text/html" for an HTML opening), or nothing.
std::optional<std::string_view> sniffContentType(std::string_view bytes);

// Serves one request: the file the path names, else that path with ".html", else with
// "/index.html", else "index.html"; nothing when even that is missing.
std::optional<ServedPage> servePage(std::string_view uri, std::string_view origin,
                                    const FileLookup& lookup);

}  // namespace dayloom::host
