// What viewers paste: panel bases are canonical (normalising one again changes nothing), never
// take anything from a query or fragment, and the login candidates and link readings built from
// them are canonical too. A zoned host is found however a request would read the text.

#include <QString>
#include <QUrl>

#include "core/utils/playlist_url_resolver.h"
#include "core/utils/web_address.h"
#include "fuzz_support.h"

using namespace orvane;
using R = PlaylistUrlResolver;

namespace {

// The text up to its query or fragment: the first "?" or "#" after the scheme's "://".
QString withoutQuery(const QString& text) {
  const qsizetype scheme = text.indexOf(QLatin1String("://"));
  qsizetype from = scheme < 0 ? 0 : scheme + 3;
  for (; from < text.size(); ++from) {
    if (text[from] == u'?' || text[from] == u'#') return text.left(from);
  }
  return text;
}

void expectCanonical(const char* what, const QString& base) {
  fuzz::expectSame(what, fuzz::utf8(base), fuzz::utf8(R::normalizeXtreamHost(base)));
  fuzz::expectTrue(what, !base.contains(u'?') && !base.contains(u'#'), fuzz::utf8(base));
  // A host with a zone is refused wherever it is entered: no base may name one.
  fuzz::expectTrue("a base names a zoned host", !AddressReading::hasZonedHost(base),
                   fuzz::utf8(base));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  const QString base = R::normalizeXtreamHost(text);
  expectCanonical("a panel base is not canonical", base);
  fuzz::expectSame("the query or fragment changes the panel base", fuzz::utf8(base),
                   fuzz::utf8(R::normalizeXtreamHost(withoutQuery(text))));

  QStringList seen;
  for (const QString& candidate : R::loginHostCandidates(text)) {
    fuzz::expectTrue("an empty login candidate", !candidate.isEmpty());
    fuzz::expectTrue("a repeated login candidate", !seen.contains(candidate),
                     fuzz::utf8(candidate));
    expectCanonical("a login candidate is not canonical", candidate);
    seen << candidate;
  }

  const QString forced = R::forceHttp(text);
  fuzz::expectSame("forceHttp changes its own result", fuzz::utf8(forced),
                   fuzz::utf8(R::forceHttp(forced)));

  if (const auto parsed = R::tryParseCredentials(text)) {
    if (!parsed->host.isEmpty()) expectCanonical("a link's base is not canonical", parsed->host);
  }
  const ResolvedPlaylistUrl resolved =
      R::fromResolved(text, QStringLiteral("p&w"), QStringLiteral("u"));
  if (!resolved.host.isEmpty()) expectCanonical("an export's base is not canonical", resolved.host);
  R::queryParam(text, QStringLiteral("password"));
  R::looksLikeXtreamPortal(text);
  R::isShortenerHost(text);
  R::absoluteRedirect(QUrl(QStringLiteral("http://panel.example/a/b")), text);
  // The check reads the host as every request would: no URL made of the text (as typed, with the
  // scheme a text without one is read with, or as the resolver repairs it) finds a zone it missed.
  const bool zoned = AddressReading::hasZonedHost(text);
  const QString trimmed = text.trimmed();
  for (const QString& reading :
       QStringList{trimmed, AddressReading::withScheme(trimmed),
                   QStringLiteral("http://") + trimmed, R::forceHttp(text)}) {
    if (AddressReading::hasZonedHost(QUrl(reading, QUrl::TolerantMode)))
      fuzz::expectTrue("a URL finds a zone the check missed", zoned, fuzz::utf8(reading));
  }
  if (zoned) fuzz::expectTrue("a zoned host makes a base", base.isEmpty(), fuzz::utf8(base));
  return 0;
}
