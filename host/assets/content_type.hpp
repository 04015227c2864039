#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orbela::assets {

// The type recognised from the bytes' signature (images, archives, media, documents, fonts, HTML, XML),
// or nothing when no signature matches.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

// The type named by the text after the last "." of `path` (a path without "." is its own extension);
// unknown extensions are "text/html".
std::string_view content_type_for_extension(std::string_view path);

// The type an asset is served with: ".svg" paths by extension; otherwise the signature when it is
// recognised and not "text/plain", else the extension.
std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace orbela::assets
