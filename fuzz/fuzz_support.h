#pragma once
// Shared by the fuzz harnesses: a Qt application for the run, a way to report two paths that
// disagree, and comparable text forms of the records.

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <boost/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/errors/app_exception.h"
#include "data/catalog/xtream_json.h"
#include "models/catalog_snapshot.h"
#include "models/category.h"
#include "models/epg_program.h"
#include "models/media_item.h"
#include "models/series_info.h"

namespace orvane::fuzz {

// Qt's object machinery wants an application object; one for the whole run.
inline void startQt() {
  static int argc = 1;
  static char name[] = "orvane_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// A disagreement is a finding: report it and stop as a crash would, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "\n*** %s\n--- first:\n%.2000s\n--- second:\n%.2000s\n", what, a.c_str(),
               b.c_str());
  std::abort();
}

inline void expectSame(const char* what, const std::string& a, const std::string& b) {
  if (a != b) fail(what, a, b);
}

inline void expectTrue(const char* what, bool holds, const std::string& detail = {}) {
  if (!holds) fail(what, detail, {});
}

inline std::string utf8(const QString& text) { return text.toStdString(); }

// What an operation made of an input: its result as text, or the failure it raised. Failures
// outside the error family compare by kind only (their texts are the library's).
template <typename F>
std::string outcome(F&& operation) {
  try {
    return "ok " + operation();
  } catch (const AppException& e) {
    return "error " + utf8(e.code()) + ": " + utf8(e.message());
  } catch (const std::exception&) {
    return "failure";
  }
}

// A panel body as the relay would pass it on, or none: the relay hands maps and lists on as
// they are and reads any other value as a body text of its own.
inline std::optional<XtreamJson> relayable(QByteArrayView body) {
  try {
    XtreamJson decoded = XtreamJson::decodeText(body);
    if (decoded.isObject() || decoded.isArray()) return decoded;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

inline std::string text(const boost::json::value& value) { return boost::json::serialize(value); }

// Every field, fetchedAt left out (it is the time of the parse).
inline std::string text(const CatalogSnapshot& s) {
  boost::json::object o = s.toJson();
  o.erase("fetchedAt");
  return text(o);
}

template <typename Record>
std::string text(const QList<Record>& records) {
  boost::json::array out;
  for (const Record& r : records) out.push_back(r.toJson());
  return text(out);
}

inline std::string text(const MediaItem& item) { return text(item.toJson()); }

inline std::string text(const SeriesInfo& info) {
  std::string out = text(info.item);
  for (const SeriesSeason& s : info.seasons) {
    out += "\nseason " + std::to_string(s.number) + " " + utf8(s.name.value_or("-")) + " " +
           utf8(s.cover.value_or("-")) + " " + std::to_string(s.episodeCount.value_or(-1));
  }
  for (auto it = info.episodes.cbegin(); it != info.episodes.cend(); ++it) {
    for (const SeriesEpisode& e : it.value()) {
      out += "\nepisode " + utf8(it.key()) + " " + utf8(e.id) + " " + utf8(e.title) + " " +
             std::to_string(e.season) + " " + std::to_string(e.episodeNum) + " " +
             utf8(e.containerExtension) + " " + utf8(e.plot.value_or("-")) + " " +
             utf8(e.duration.value_or("-")) + " " + utf8(e.image.value_or("-"));
    }
  }
  return out;
}

}  // namespace orvane::fuzz
