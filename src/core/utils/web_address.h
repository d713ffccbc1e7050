#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orvane {

// How a typed, pasted or scanned address reads.
//
// The scheme is what a URL parse names before the first ":", with one exception: "host:port"
// ("panel.example:8080/get.php", "localhost:8080") is a host and a port, not a scheme, when the
// name before the colon holds a dot or is "localhost" and only a port follows. So "file:0/x" and
// "hpt:4//x" name the schemes "file" and "hpt", while "1.2.3.4:8080" names none.
//
// A text that names no scheme reads as "http://" followed by the text.
struct AddressReading {
  // Lower case; empty when the text names none.
  static QString schemeOf(const QString& text);
  // The text as it is when it names a scheme, else "http://" + text.
  static QString withScheme(const QString& text);
  // http or https.
  static bool isWebScheme(const QString& scheme);
  // The text as a web address: an http or https URL with a host; nothing otherwise.
  static std::optional<QUrl> webAddress(const QString& text);
  // Whether the host is an IPv6 address with a zone ("[fe80::1%25lo]", "[fe80::1%lo]", bare
  // "fe80::1%lo"), with or without scheme, credentials, port and path. The host is read as the
  // request's URL parser reads it (user info ends at the first "@"); a text in which that parser
  // finds no host is read as a panel base reads it too. The app does not use such addresses:
  // every form refuses them alike, and no request goes to one.
  static bool hasZonedHost(const QString& text);
  // The same for a parsed URL: the host its connection would go to.
  static bool hasZonedHost(const QUrl& url);
};

}  // namespace orvane
