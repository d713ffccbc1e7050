// Playlist text: the byte reader and the text reader must make the same catalogue, and the
// catalogue must come back unchanged from the cache's text form through both cache readers.

#include <QByteArrayView>

#include "data/catalog/m3u_parser.h"
#include "fuzz_support.h"
#include "models/catalog_text_reader.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const M3uParser* const parser = new M3uParser();
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::optional<CatalogSnapshot> fresh;
  const std::string fromBytes = fuzz::outcome([&] {
    fresh = parser->parseUtf8(bytes);
    return fuzz::text(*fresh);
  });
  const std::string fromText =
      fuzz::outcome([&] { return fuzz::text(parser->parse(QString::fromUtf8(bytes))); });
  fuzz::expectSame("bytes and text parse differently", fromBytes, fromText);
  if (!fresh) return 0;

  const std::string cached = fresh->toJsonText();
  fuzz::expectSame("the cache reader changes the catalogue", fromBytes,
                   fuzz::outcome([&] { return fuzz::text(readCatalogText(cached)); }));
  fuzz::expectSame("the cache's map reader changes the catalogue", fromBytes, fuzz::outcome([&] {
                     return fuzz::text(CatalogSnapshot::fromJsonText(cached));
                   }));
  return 0;
}
