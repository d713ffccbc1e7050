#include "storage/guide_cache.h"

#include <boost/json.hpp>

#include "core/errors/parse_exception.h"
#include "storage/box.h"
#include "storage/box_store.h"
#include "storage/store_helpers.h"

namespace orvane {

namespace json = boost::json;
using namespace storehelpers;

namespace {

constexpr const char* kEpgBox = "epg_cache";
constexpr qint64 kEpgKeepSeconds = 48 * 3600;

QCoro::Task<void> pruneEpgBox(std::shared_ptr<Box> box) {
  const DateTime cutoff = DateTime::now().addSeconds(-kEpgKeepSeconds);
  QStringList expired;
  for (auto it = box->entries().cbegin(); it != box->entries().cend(); ++it) {
    if (!it->is_array() || it->get_array().empty()) continue;
    const json::value& last = it->get_array().back();
    if (!last.is_object()) continue;
    try {
      if (EpgProgram::fromJson(last.get_object()).end.isBefore(cutoff)) expired.append(it.key());
    } catch (const ParseException&) {
      // Unreadable entries are left alone.
    }
  }
  co_await removeEach(std::move(box), std::move(expired));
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

QCoro::Task<void> GuideCache::saveEpg(QString key, QList<EpgProgram> programs) {
  json::array list;
  list.reserve(size_t(programs.size()));
  for (const EpgProgram& program : programs) list.emplace_back(program.toJson());
  return epg_->put(std::move(key), std::move(list));
}

QList<EpgProgram> GuideCache::loadEpg(const QString& key) const {
  const std::optional<BoxValue> value = epg_->get(key);
  QList<EpgProgram> out;
  if (!value || !value->is_array()) return out;
  for (const json::value& element : value->get_array()) {
    if (!element.is_object()) continue;
    try {
      out.append(EpgProgram::fromJson(element.get_object()));
    } catch (const ParseException&) {
      // This store never writes such an element; leave it out.
    }
  }
  return out;
}

QCoro::Task<void> GuideCache::pruneExpiredEpg() { return pruneEpgBox(epg_); }

}  // namespace orvane
