// The program's compiled-in identity texts: application identifier, product name, version,
// description and the other short texts that the configuration record, the product information
// and the desktop entry are made from. One place, so the packaging cannot drift from the program.
#pragma once

#include <array>
#include <string_view>

namespace dayloom::context::identity {

inline constexpr std::string_view applicationIdentifier = "com.keswold.dayloom";
inline constexpr std::string_view productName = "Dayloom";
inline constexpr std::string_view versionText = "1.0.0";
inline constexpr std::string_view authors = "you";
inline constexpr std::string_view description = "Dayloom - A simple drag-and-drop scheduler";
inline constexpr std::string_view packageName = "dayloom-app";
inline constexpr std::string_view executableName = "dayloom";

// The square sizes, in pixels, of the icons installed into the hicolor theme.
inline constexpr std::array<int, 7> packagedIconSizes{16, 24, 32, 48, 64, 128, 256};

inline constexpr std::string_view mainWindowLabel = "main";
inline constexpr std::string_view developmentServerAddress = "http://localhost:5174";

}  // namespace dayloom::context::identity
