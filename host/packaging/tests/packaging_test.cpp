/*
 * Reads the packaging generator's output from DAYLOOM_PACKAGING_DIR and checks it against the
 * program's own sources. Each packaged icon size must decode to exactly the pixels
 * icon_picture::draw produces at that size. The desktop entry must start with its group header and
 * hold the expected Type, Name, Comment, Icon and Exec lines.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dayloom/context/icon_picture.hpp"
#include "dayloom/context/identity.hpp"

namespace fs = std::filesystem;
using namespace dayloom::context;

namespace {

const fs::path generated = DAYLOOM_PACKAGING_DIR;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class HicolorIcon : public testing::TestWithParam<int> {};

TEST_P(HicolorIcon, IsThePictureAtItsSize) {
    int size = GetParam();
    std::string edge = std::to_string(size);
    fs::path path =
        generated / "icons/hicolor" / (edge + 'x' + edge) / "apps" / "com.keswold.dayloom.png";

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(size));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(size));
    // Asking for PNG_FORMAT_RGBA after the header is read makes libpng convert to the same byte
    // layout draw writes, so the two buffers can be compared byte for byte.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));

    std::vector<std::uint8_t> expected(static_cast<std::size_t>(size) * size * 4);
    icon_picture::draw(size, expected);
    EXPECT_EQ(pixels, expected);
}

INSTANTIATE_TEST_SUITE_P(Packaging, HicolorIcon, testing::ValuesIn(identity::packagedIconSizes));

TEST(Packaging, DesktopEntryNamesTheProgramAndItsIcon) {
    std::string entry = readText(generated / "com.keswold.dayloom.desktop");
    ASSERT_TRUE(entry.starts_with("[Desktop Entry]\n"));
    // Each line is searched together with the line breaks around it, so a match must be a whole
    // line and not part of a longer value.
    for (const char* line : {"\nType=Application\n", "\nName=Dayloom\n",
                             "\nComment=Dayloom - A simple drag-and-drop scheduler\n",
                             "\nIcon=com.keswold.dayloom\n", "\nExec=dayloom\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}
