/*
 * Builds identity texts of the form "size:hexdigest" with GLib's SHA-256 checksum, either over
 * bytes in memory or by reading an open descriptor to its end, and reads the size back out of such
 * a text. Both builders go through identityText, so the same bytes give the same text either way.
 */
#include "file_identity.hpp"

#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

namespace dayloom::host {
namespace {

std::string identityText(std::uint64_t size, GChecksum* digest) {
    return std::to_string(size) + ":" + g_checksum_get_string(digest);
}

}  // namespace

std::string identityOf(std::span<const std::uint8_t> bytes) {
    g_autoptr(GChecksum) digest = g_checksum_new(G_CHECKSUM_SHA256);
    // One update takes at most a gssize of bytes.
    constexpr std::size_t kMostPerUpdate = 1 << 30;
    // Feeds the digest in 1 GiB slices so that any span length fits a gssize; an empty span feeds
    // nothing and gives the digest of no bytes.
    for (std::size_t at = 0; at < bytes.size(); at += kMostPerUpdate) {
        const std::size_t length = std::min(kMostPerUpdate, bytes.size() - at);
        g_checksum_update(digest, bytes.data() + at, static_cast<gssize>(length));
    }
    return identityText(bytes.size(), digest);
}

FileIdentity identityOfOpenFile(int fd) {
    g_autoptr(GChecksum) digest = g_checksum_new(G_CHECKSUM_SHA256);
    std::array<guchar, 65536> piece{};
    std::uint64_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n == 0) break;
        if (n < 0) {
            // A read interrupted by a signal is retried; any other failure returns its errno with
            // an empty identity.
            if (errno == EINTR) continue;
            return {{}, errno};
        }
        g_checksum_update(digest, piece.data(), n);
        size += static_cast<std::uint64_t>(n);
    }
    return {identityText(size, digest)};
}

std::optional<std::uint64_t> sizeNamedBy(std::string_view identity) {
    const std::size_t colon = identity.find(':');
    // No colon, a leading colon, a non-digit before the colon or a number that overflows 64 bits
    // gives nothing; only the text before the first colon is checked, so "12:x" gives 12.
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(identity.data(), identity.data() + colon, size);
    if (error != std::errc() || end != identity.data() + colon) return std::nullopt;
    return size;
}

}  // namespace dayloom::host
