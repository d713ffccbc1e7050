#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <QCoroTask>

#include <functional>
#include <memory>

#include "models/catalog_snapshot.h"

namespace orvane {

class HttpCancelToken;
class HttpClient;

// Reads M3U and M3U8 playlists into a catalogue: every entry is classified as live, movie or
// series, the groups become categories, and ids, extensions and stream ids come from the URLs.
// Entry URLs are kept as the playlist gives them; the player decides which schemes it opens.
class M3uParser {
 public:
  M3uParser();
  ~M3uParser();
  M3uParser(const M3uParser&) = delete;
  M3uParser& operator=(const M3uParser&) = delete;

  // Throws ParseException "Playlist was HTML, not M3U".
  CatalogSnapshot parse(QStringView text) const;
  // The same over UTF-8 bytes, read without a full UTF-16 copy; malformed sequences read as
  // U+FFFD.
  CatalogSnapshot parseUtf8(QByteArrayView utf8) const;

  // Downloads and parses; throws NetworkException ("Empty playlist from panel", "Cloudflare HTML
  // from IPTV panel instead of M3U.", a playlist that ends inside an entry, or the download
  // failure). Cancelling `cancel` ends the download. The parser may be destroyed while this runs.
  // `onProgress` hears each time bytes arrive; a caller that listens bounds the whole download
  // itself (by its progress), so the client's bound on a whole download does not apply then.
  QCoro::Task<CatalogSnapshot> fromUrl(QString url,
                                       std::shared_ptr<HttpCancelToken> cancel = nullptr,
                                       std::function<void()> onProgress = {});
  // Reads a UTF-8 file off the calling thread; throws ParseException "Could not read M3U file".
  QCoro::Task<CatalogSnapshot> fromFile(QString path);

  static bool looksLikeHtml(QStringView text);

 private:
  std::shared_ptr<HttpClient> http_;
};

}  // namespace orvane
