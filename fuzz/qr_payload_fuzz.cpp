// What a scanned or pasted code is read as: one kind at most, blanks around the text change
// nothing, a panel is only ever read from a web address and its base keeps no path, and an
// address that names no scheme reads as a web address.

#include <QString>
#include <QUrl>

#include "core/utils/parsed_qr_payload.h"
#include "core/utils/text_rules.h"
#include "core/utils/web_address.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

std::string text(const ParsedQrPayload& p) {
  const auto field = [](const std::optional<QString>& v) {
    return v ? fuzz::utf8(*v) : std::string("-");
  };
  return std::to_string(p.isXtream) + std::to_string(p.isM3u) + std::to_string(p.isLink) +
         " host " + field(p.host) + " user " + field(p.username) + " pass " + field(p.password) +
         " m3u " + field(p.m3uUrl) + " raw " + field(p.raw);
}

bool isWebBase(const QString& host) {
  const qsizetype at = host.indexOf(QLatin1String("://"));
  if (at < 0) return false;
  return AddressReading::isWebScheme(host.left(at)) && !host.mid(at + 3).isEmpty() &&
         !host.mid(at + 3).contains(u'/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  const ParsedQrPayload p = ParsedQrPayload::parse(input);
  fuzz::expectTrue("more than one kind", int(p.isXtream) + int(p.isM3u) + int(p.isLink) <= 1,
                   text(p));
  fuzz::expectSame(
      "blanks around the text change the reading", text(p),
      text(ParsedQrPayload::parse(QStringLiteral(" \n") + input + QStringLiteral("\t "))));
  if (p.isXtream && p.m3uUrl) {
    // Read from a playlist address: the panel is a web base without a path.
    fuzz::expectTrue("a panel read from another scheme or with a path",
                     isWebBase(p.host.value_or(QString())), text(p));
    fuzz::expectTrue("a playlist address that is no web address",
                     AddressReading::isWebScheme(AddressReading::schemeOf(*p.m3uUrl)), text(p));
  }
  if (p.isM3u) fuzz::expectTrue("an M3U address that is not its text", p.m3uUrl == p.raw, text(p));
  if (p.isLink) fuzz::expectTrue("a link without its text", p.raw.has_value(), text(p));
  if (!p.isXtream && !p.isM3u && !p.isLink)
    fuzz::expectSame("plain text that is not the text",
                     fuzz::utf8(p.raw.value_or(QStringLiteral("-"))), fuzz::utf8(trimText(input)));

  // The reading of any text names a scheme once "http://" has been put where it names none.
  fuzz::expectTrue("a text without a scheme after the web reading",
                   !AddressReading::schemeOf(AddressReading::withScheme(input)).isEmpty(),
                   fuzz::utf8(input));
  if (const std::optional<QUrl> url = AddressReading::webAddress(input)) {
    fuzz::expectTrue("a web address that is not http or https",
                     AddressReading::isWebScheme(url->scheme()), fuzz::utf8(input));
    fuzz::expectTrue("a web address without a host", !url->host().isEmpty(), fuzz::utf8(input));
  }
  return 0;
}
