#include "page_serving.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

#include <map>

namespace dayloom::host {
namespace {

const std::string kIndex = "<!doctype html>\n<html lang=\"en\"><body>index</body></html>";
const std::string kSettings = "<!doctype html>\n<html lang=\"en\"><body>settings</body></html>";

const std::map<std::string, std::string, std::less<>> kFiles = {
    {"/index.html", kIndex},
    {"/settings.html", kSettings},
    {"/_app/immutable/entry/start.C3kwpdYC.js", "export { start } from './x.js';"},
    {"/_app/env.js", "export const env={}"},
    {"/_app/version.json", "{\"version\":\"1767875592405\"}"},
    {"/_app/immutable/assets/0.CoVPPjXC.css", ":root{--kw-accent:#ffcc00}"},
    {"/keswold-logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
    {"/a b.txt", "spaced"},
    {"/fonts/tomorrow.woff2", std::string("wOF2\0\1\0\0", 8)},
};

std::optional<std::string> lookup(std::string_view key) {
    const auto it = kFiles.find(key);
    if (it == kFiles.end()) return std::nullopt;
    return it->second;
}

struct ServingCase {
    const char* name;
    std::string uri;
    std::string body;
    std::string contentType;
};

class ServingTest : public ::testing::TestWithParam<ServingCase> {};

TEST_P(ServingTest, ServesTheFileTheAddressNames) {
    const ServingCase& c = GetParam();
    const auto page = servePage(c.uri, kPageOrigin, lookup);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->bytes, c.body);
    EXPECT_EQ(page->contentType, c.contentType);
}

INSTANTIATE_TEST_SUITE_P(
    EmbeddedPages, ServingTest,
    ::testing::Values(
        ServingCase{"BareOrigin", "dayloom://localhost", kIndex, "text/html"},
        ServingCase{"Root", "dayloom://localhost/", kIndex, "text/html"},
        ServingCase{"Index", "dayloom://localhost/index.html", kIndex, "text/html"},
        ServingCase{"IndexWithSlash", "dayloom://localhost/index.html/", kIndex, "text/html"},
        ServingCase{"Settings", "dayloom://localhost/settings", kSettings, "text/html"},
        ServingCase{"SettingsWithSlash", "dayloom://localhost/settings/", kSettings, "text/html"},
        ServingCase{"SettingsWithQueryAndFragment", "dayloom://localhost/settings?tab=1#top",
                    kSettings, "text/html"},
        ServingCase{"RootWithQuery", "dayloom://localhost/?q=1", kIndex, "text/html"},
        ServingCase{"Script", "dayloom://localhost/_app/immutable/entry/start.C3kwpdYC.js",
                    "export { start } from './x.js';", "text/javascript"},
        ServingCase{"EnvScript", "dayloom://localhost/_app/env.js", "export const env={}",
                    "text/javascript"},
        ServingCase{"VersionJson", "dayloom://localhost/_app/version.json",
                    "{\"version\":\"1767875592405\"}", "application/json"},
        ServingCase{"StyleSheet", "dayloom://localhost/_app/immutable/assets/0.CoVPPjXC.css",
                    ":root{--kw-accent:#ffcc00}", "text/css"},
        ServingCase{"Logo", "dayloom://localhost/keswold-logo.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", "image/svg+xml"},
        ServingCase{"EscapedSpace", "dayloom://localhost/a%20b.txt", "spaced", "text/plain"},
        ServingCase{"Font", "dayloom://localhost/fonts/tomorrow.woff2",
                    std::string("wOF2\0\1\0\0", 8), "font/woff2"},
        // Paths that name no file fall back to the start page, which is HTML whatever the
        // path's extension says.
        ServingCase{"MissingScriptFallsBackToIndex", "dayloom://localhost/_app/missing.js", kIndex,
                    "text/html"},
        ServingCase{"UnknownPathFallsBackToIndex", "dayloom://localhost/nowhere", kIndex,
                    "text/html"},
        // Another origin's address gives the empty path.
        ServingCase{"OtherOrigin", "dayloom://elsewhere/settings", kIndex, "text/html"},
        ServingCase{"BackslashAsSeparator", "dayloom://localhost/_app\\env.js",
                    "export const env={}", "text/javascript"}),
    CaseName{});

TEST(PageServing, NothingIsServedWithoutAnIndex) {
    const FileLookup empty = [](std::string_view) -> std::optional<std::string> { return {}; };
    EXPECT_FALSE(servePage("dayloom://localhost/x", kPageOrigin, empty).has_value());
}

TEST(PageServing, HtmlEntriesAreServedAsValidUtf8) {
    const FileLookup broken = [](std::string_view key) -> std::optional<std::string> {
        if (key == "/index.html") return std::string("<html>\xFF</html>");
        return std::nullopt;
    };
    const auto page = servePage("dayloom://localhost/", kPageOrigin, broken);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->bytes, "<html>\xEF\xBF\xBD</html>");
}

TEST(PageServing, RequestedPathDecodesPercentEscapesAsUtf8) {
    EXPECT_EQ(requestedPath("dayloom://localhost/caf%C3%A9", kPageOrigin), "caf\xC3\xA9");
    EXPECT_EQ(requestedPath("dayloom://localhost/bad%FF", kPageOrigin), "bad\xEF\xBF\xBD");
    EXPECT_EQ(requestedPath("dayloom://localhost/100%", kPageOrigin), "100%");
}

struct TypeCase {
    const char* name;
    std::string bytes;
    std::string path;
    std::string type;
};

class ContentTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypeTest, ChoosesFromSignatureThenExtension) {
    EXPECT_EQ(contentTypeFor(GetParam().bytes, GetParam().path), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ContentTypeTest,
    ::testing::Values(TypeCase{"DoctypeOverScriptExtension", "  <!DOCTYPE html>", "x.js",
                               "text/html"},
                      TypeCase{"UpperCaseHtmlTag", "<HTML>", "x", "text/html"},
                      TypeCase{"CommentOverCssExtension", "<!-- note -->", "x.css", "text/html"},
                      TypeCase{"Svg", "<svg></svg>", "logo.svg", "image/svg+xml"},
                      TypeCase{"PngSignature", "\x89PNG\r\n\x1A\n....", "x.bin", "image/png"},
                      TypeCase{"TextByExtension", "plain words", "notes.txt", "text/plain"},
                      TypeCase{"CsvByExtension", "a,b\r\n", "rows.csv", "text/csv"},
                      TypeCase{"JsonLdByExtension", "{}", "data.jsonld", "application/ld+json"},
                      TypeCase{"UnknownExtension", "x", "file.unknown", "text/html"},
                      TypeCase{"NoExtension", "x", "noextension", "text/html"},
                      TypeCase{"ModuleScriptByExtension", "<abbr>", "x.mjs", "text/javascript"},
                      TypeCase{"StylusAsCss", "body{}", "x.styl", "text/css"}),
    CaseName{});

}  // namespace
}  // namespace dayloom::host
