// Build-time generator of the desktop integration files, drawn from the program's own identity
// texts and icon picture so that they cannot drift from the program:
//   <output>/com.keswold.dayloom.desktop
//   <output>/icons/hicolor/<N>x<N>/apps/com.keswold.dayloom.png for every packaged size
//
//   dayloom_generate_packaging <output folder>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dayloom/context/icon_picture.hpp"
#include "dayloom/context/identity.hpp"

namespace fs = std::filesystem;
namespace identity = dayloom::context::identity;

namespace {

// Draws the picture into a tightly packed size by size RGBA buffer and writes it as a PNG through
// libpng's simplified API, creating the parent folders first; a failed write throws with libpng's
// message.
void writeIcon(const fs::path& path, int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    dayloom::context::icon_picture::draw(size, rgba);

    png_image image{};
    // The simplified API needs the version set and every other field zeroed, which the empty
    // braces above provide.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    fs::create_directories(path.parent_path());
    // A row stride of 0 means rows follow each other without padding, size * 4 bytes apart.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
}

// Values of a desktop entry's string keys escape backslashes and line breaks.
std::string escaped(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Name and Comment pass through escaped, while Icon and Exec are written unchanged. The stream is
// flushed and checked so that a failed write throws instead of leaving a short file unnoticed.
void writeDesktopEntry(const fs::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << escaped(identity::productName) << '\n'
        << "Comment=" << escaped(identity::description) << '\n'
        << "Icon=" << identity::applicationIdentifier << '\n'
        << "Exec=" << identity::executableName << '\n'
        << "Terminal=false\n"
        << "Categories=Office;ProjectManagement;\n"
        << "StartupNotify=true\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, and any failure while writing exits with 1 after one
    // line on standard error.
    if (argc != 2) {
        std::cerr << "usage: dayloom_generate_packaging <output folder>\n";
        return 2;
    }
    const fs::path output = argv[1];
    const std::string id(identity::applicationIdentifier);
    try {
        // One PNG per packaged size; a size N goes to icons/hicolor/NxN/apps/<identifier>.png.
        for (int size : identity::packagedIconSizes) {
            std::string edge = std::to_string(size);
            writeIcon(output / "icons/hicolor" / (edge + 'x' + edge) / "apps" / (id + ".png"),
                      size);
        }
        // The entry's Icon line names the identifier, which matches the PNG file names without
        // their extension.
        writeDesktopEntry(output / (id + ".desktop"));
    } catch (const std::exception& error) {
        std::cerr << "dayloom_generate_packaging: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
