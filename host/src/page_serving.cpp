#include "page_serving.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "text_codec.hpp"

namespace dayloom::host {
namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

bool isHtmlWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The HTML openings of the MIME sniffing rules for a resource of unknown type; each must be
// followed by a space or ">" to count.
constexpr std::array<std::string_view, 17> kHtmlOpenings = {"<!DOCTYPE HTML",
                                                            "<HTML",
                                                            "<HEAD",
                                                            "<SCRIPT",
                                                            "<IFRAME",
                                                            "<H1",
                                                            "<DIV",
                                                            "<FONT",
                                                            "<TABLE",
                                                            "<A",
                                                            "<STYLE",
                                                            "<TITLE",
                                                            "<B",
                                                            "<BODY",
                                                            "<BR",
                                                            "<P",
                                                            "<!--"};

struct Signature {
    std::string_view bytes;
    std::string_view type;
};

constexpr std::array<Signature, 19> kBinarySignatures = {{
    {"\x89PNG\r\n\x1A\n", "image/png"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {std::string_view("\xFF\xD8\xFF", 3), "image/jpeg"},
    {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    {"BM", "image/bmp"},
    {"wOFF", "font/woff"},
    {"wOF2", "font/woff2"},
    {std::string_view("\x00\x01\x00\x00", 4), "font/ttf"},
    {"OTTO", "font/otf"},
    {"%PDF-", "application/pdf"},
    {"%!PS-Adobe-", "application/postscript"},
    {std::string_view("PK\x03\x04", 4), "application/zip"},
    {std::string_view("\x1F\x8B\x08", 3), "application/gzip"},
    {"OggS", "audio/ogg"},
    {"ID3", "audio/mpeg"},
    {std::string_view("\x1A\x45\xDF\xA3", 4), "video/webm"},
    {"\x7F"
     "ELF",
     "application/x-executable"},
    {"#!", "text/x-shellscript"},
}};

}  // namespace

std::string requestedPath(std::string_view uri, std::string_view origin) {
    const std::size_t cut = uri.find_first_of("?#");
    if (cut != std::string_view::npos) uri = uri.substr(0, cut);
    std::string_view path;
    if (uri.starts_with(origin)) path = uri.substr(origin.size());
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = sanitizeUtf8(percentDecode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

std::string fileKeyFor(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        key += '/';
        key.append(path.substr(start, end - start));
        start = end + 1;
    }
    return key;
}

std::string_view contentTypeByExtension(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTable = {{
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"csv", "text/csv"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"mp4", "video/mp4"},
        {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
    }};
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return "text/html";
    const std::string_view extension = path.substr(dot + 1);
    for (const auto& [name, type] : kTable) {
        if (name == extension) return type;
    }
    return "text/html";
}

std::optional<std::string_view> sniffContentType(std::string_view bytes) {
    for (const Signature& signature : kBinarySignatures) {
        if (bytes.starts_with(signature.bytes)) return signature.type;
    }
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    std::size_t start = 0;
    while (start < bytes.size() && isHtmlWhitespace(bytes[start])) ++start;
    const std::string_view text = bytes.substr(start);
    for (std::string_view opening : kHtmlOpenings) {
        if (startsWithIgnoringCase(text, opening) && text.size() > opening.size() &&
            (text[opening.size()] == ' ' || text[opening.size()] == '>')) {
            return "text/html";
        }
    }
    if (text.starts_with("<?xml")) return "text/xml";
    return std::nullopt;
}

std::string contentTypeFor(std::string_view bytes, std::string_view path) {
    if (endsWith(path, ".svg")) return std::string(contentTypeByExtension(path));
    if (auto sniffed = sniffContentType(bytes); sniffed && *sniffed != "text/plain") {
        return std::string(*sniffed);
    }
    return std::string(contentTypeByExtension(path));
}

std::optional<ServedPage> servePage(std::string_view uri, std::string_view origin,
                                    const FileLookup& lookup) {
    const std::string path = requestedPath(uri, origin);
    const std::array<std::string, 4> candidates = {fileKeyFor(path), fileKeyFor(path + ".html"),
                                                   fileKeyFor(path + "/index.html"), "/index.html"};
    for (const std::string& key : candidates) {
        std::optional<std::string> bytes = lookup(key);
        if (!bytes) continue;
        if (endsWith(key, ".html")) *bytes = sanitizeUtf8(*bytes);
        std::string type = contentTypeFor(*bytes, path);
        return ServedPage{std::move(*bytes), std::move(type)};
    }
    return std::nullopt;
}

}  // namespace dayloom::host
