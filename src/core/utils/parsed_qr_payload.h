#pragma once

#include <QString>

#include <optional>

namespace orvane {

// What the text of a scanned (pasted) QR code stands for: Xtream Codes credentials, an M3U
// playlist address, a web link, or plain text when no flag is set. At most one flag is set. The
// record is plain data: nothing here opens, fetches or logs what it holds.
struct ParsedQrPayload {
  bool isXtream = false;
  bool isM3u = false;
  bool isLink = false;
  std::optional<QString> host;      // Xtream: the panel address
  std::optional<QString> username;  // Xtream
  std::optional<QString> password;  // Xtream, when the text carries one
  std::optional<QString> m3uUrl;    // M3U, and Xtream read from a playlist address
  std::optional<QString> raw;       // M3U, link and plain text: the trimmed text

  // The maker's site: a text naming it counts as an address even without a scheme.
  static constexpr const char* kSiteDomain = "orvane.app";

  // Classifies the text, trimmed; the first rule that applies decides: a JSON object with
  // "host" or "username" (text or null values only), then an address (with a scheme, or naming
  // the maker's site) as local link, sign-in link, playlist address or M3U address, else plain
  // text. Never fails.
  static ParsedQrPayload parse(const QString& text);

  bool operator==(const ParsedQrPayload&) const = default;
};

}  // namespace orvane
