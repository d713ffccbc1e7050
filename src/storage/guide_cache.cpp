#include "storage/guide_cache.h"

#include <boost/json.hpp>

#include "core/errors/parse_exception.h"
#include "models/profile_scoped_key.h"
#include "storage/box.h"
#include "storage/box_store.h"
#include "storage/store_helpers.h"

namespace orvane {

namespace json = boost::json;
using namespace storehelpers;

namespace {

constexpr const char* kEpgBox = "epg_cache";
constexpr qint64 kEpgKeepSeconds = 48 * 3600;

// Lists past the keeping time go, and so do lists an older version kept with zone-less times:
// read in another zone they would show every programme hours off; the guide asks for them again.
QCoro::Task<void> pruneEpgBox(std::shared_ptr<Box> box) {
  const DateTime cutoff = DateTime::now().addSeconds(-kEpgKeepSeconds);
  QStringList expired;
  for (auto it = box->entries().cbegin(); it != box->entries().cend(); ++it) {
    if (!it->is_array() || it->get_array().empty()) continue;
    const json::value& last = it->get_array().back();
    if (!last.is_object()) continue;
    try {
      const std::optional<EpgProgram> kept = GuideCache::fromKeptForm(last.get_object());
      if (!kept || kept->end.isBefore(cutoff)) expired.append(it.key());
    } catch (const ParseException&) {
      // Unreadable entries are left alone.
    }
  }
  // Judged and removed in one turn, as one change: a list kept again while the removal is on its
  // way to disk is a new one, never taken by this judgement.
  co_await box->removeAll(std::move(expired));
}

QCoro::Task<void> pruneEpgDetached(std::shared_ptr<Box> box) {
  try {
    co_await pruneEpgBox(std::move(box));
  } catch (...) {
    // Nobody waits for this prune; the next start tries again.
  }
}

}  // namespace

GuideCache::GuideCache() = default;

GuideCache::~GuideCache() = default;

QCoro::Task<void> GuideCache::open() { epg_ = co_await BoxStore::instance().openBox(q(kEpgBox)); }

void GuideCache::startPrune() {
  auto prune = pruneEpgDetached(epg_);  // runs on; nobody waits for it
}

QCoro::Task<void> GuideCache::clearEpg() { return epg_->clear(); }

QCoro::Task<void> GuideCache::saveEpg(QString playlistId, QString key, QList<EpgProgram> programs) {
  json::array list;
  list.reserve(size_t(programs.size()));
  for (const EpgProgram& program : programs) list.emplace_back(keptForm(program));
  return epg_->put(profileScopedKey(key, playlistId), std::move(list));
}

QList<EpgProgram> GuideCache::loadEpg(const QString& playlistId, const QString& key) const {
  const std::optional<BoxValue> value = epg_->get(profileScopedKey(key, playlistId));
  QList<EpgProgram> out;
  if (!value || !value->is_array()) return out;
  for (const json::value& element : value->get_array()) {
    if (!element.is_object()) continue;
    try {
      std::optional<EpgProgram> program = fromKeptForm(element.get_object());
      // Zone-less times would be read in today's zone: the list is asked for again instead.
      if (!program) return {};
      out.append(std::move(*program));
    } catch (const ParseException&) {
      // This store never writes such an element; leave it out.
    }
  }
  return out;
}

json::object GuideCache::keptForm(const EpgProgram& program) {
  EpgProgram kept = program;
  kept.start = program.start.toUtc();
  kept.end = program.end.toUtc();
  return kept.toJson();
}

std::optional<EpgProgram> GuideCache::fromKeptForm(const json::object& json) {
  EpgProgram program = EpgProgram::fromJson(json);
  // A text with a zone reads as a UTC value, one without as local time.
  if (!program.start.isUtc() || !program.end.isUtc()) return std::nullopt;
  program.start = program.start.toLocal();
  program.end = program.end.toLocal();
  return program;
}

QCoro::Task<void> GuideCache::pruneExpiredEpg() { return pruneEpgBox(epg_); }

}  // namespace orvane
