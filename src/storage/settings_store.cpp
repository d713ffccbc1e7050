/*
 * Keeps the local settings and the records of catalogue browsing, channel locks and inbox marks,
 * reading them from the settings box and, for table settings marked so, from the preference store.
 * open() must complete before any other call, because every box read or write goes through the box
 * it opens. Table settings dispatch on their home. A stored value of the wrong kind or range reads
 * as absent, so the setting's fallback and accepted list decide the result. Browse choices, read
 * ids and dismissals are written as JSON text in a string value, and the readers also take the
 * older array or object form.
 */
#include "storage/settings_store.h"

#include <boost/json.hpp>

#include <algorithm>
#include <climits>

#include "storage/box.h"
#include "storage/box_store.h"
#include "storage/preference_store.h"
#include "storage/store_helpers.h"
#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"

namespace orvane {

namespace json = boost::json;
using namespace storehelpers;

namespace {

constexpr const char* kSettingsBox = "settings_box";
constexpr const char* kCatalogBrowse = "catalog_browse_v1";
constexpr const char* kInboxReadIds = "inbox_read_ids_v1";
constexpr const char* kChannelLocks = "channel_locks_v1";
constexpr const char* kInboxDismissed = "inbox_dismissed_v1";

// Coerces any JSON value into qint64 without overflow, clamping numbers and giving 0 for NaN and
// non-numbers. Doubles truncate toward zero: 3.9 gives 3 and -2.5 gives -2.
qint64 truncatedNumber(const json::value& v) {
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64()) return qint64(std::min<std::uint64_t>(v.get_uint64(), INT64_MAX));
  if (v.is_double()) {
    const double d = v.get_double();
    // Only NaN compares unequal to itself.
    if (d != d) return 0;
    // The ±9.2e18 bound sits just inside the qint64 range (about ±9.223e18), so the cast below
    // cannot overflow.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return qint64(d);
  }
  return 0;
}

}  // namespace

SettingsStore::SettingsStore(std::shared_ptr<PreferenceStore> prefs) : prefs_(std::move(prefs)) {}

SettingsStore::~SettingsStore() = default;

QCoro::Task<void> SettingsStore::open() {
  // Until this completes, settings_ is empty and every other member that touches the box would
  // dereference it.
  settings_ = co_await BoxStore::instance().openBox(q(kSettingsBox));
}

// ---------------------------------------------------------------- settings box

std::optional<BoxValue> SettingsStore::rawSetting(const QString& key) const {
  return settings_->get(key);
}

template <>
std::optional<bool> SettingsStore::getSetting<bool>(const QString& key) const {
  const auto v = rawSetting(key);
  if (!v || !v->is_bool()) return std::nullopt;
  return v->get_bool();
}

template <>
std::optional<qint64> SettingsStore::getSetting<qint64>(const QString& key) const {
  const auto v = rawSetting(key);
  if (v && v->is_int64()) return v->get_int64();
  // An unsigned value above INT64_MAX reads as none instead of wrapping negative.
  if (v && v->is_uint64() && v->get_uint64() <= std::uint64_t(INT64_MAX)) {
    return qint64(v->get_uint64());
  }
  return std::nullopt;
}

template <>
std::optional<int> SettingsStore::getSetting<int>(const QString& key) const {
  const auto v = getSetting<qint64>(key);
  // Out-of-range values read as none rather than being cut down. 3000000000 gives none, so
  // setting() returns the fallback.
  if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
  return int(*v);
}

template <>
std::optional<double> SettingsStore::getSetting<double>(const QString& key) const {
  const auto v = rawSetting(key);
  if (!v || !v->is_number()) return std::nullopt;
  // Integers are accepted too and converted, so a stored 4 reads as 4.0.
  return v->to_number<double>();
}

template <>
std::optional<QString> SettingsStore::getSetting<QString>(const QString& key) const {
  const auto v = rawSetting(key);
  if (!v || !v->is_string()) return std::nullopt;
  return jsonText(v->get_string());
}

QCoro::Task<void> SettingsStore::setSetting(QString key, BoxValue value) {
  return settings_->put(std::move(key), std::move(value));
}

QCoro::Task<void> SettingsStore::setSetting(QString key, const QString& value) {
  return settings_->put(std::move(key), toJsonString(value));
}

// ---------------------------------------------------------------- settings of the table

namespace {

QString streamFormatName(StreamFormat format) {
  return format == StreamFormat::m3u8 ? QStringLiteral("m3u8") : QStringLiteral("ts");
}

}  // namespace

template <>
bool SettingsStore::setting(const Setting<bool>& setting) const {
  const QString key = q(setting.key);
  const std::optional<bool> stored =
      setting.home == SettingHome::preferences ? prefs_->getBool(key) : getSetting<bool>(key);
  // The fallback also passes through accept(). A value outside a non-empty accepted list, such as
  // 6 for autoHideControlsSec, reads as 4.
  return setting.accept(stored.value_or(setting.fallback));
}

template <>
int SettingsStore::setting(const Setting<int>& setting) const {
  const QString key = q(setting.key);
  std::optional<int> stored;
  if (setting.home == SettingHome::settingsBox) {
    stored = getSetting<int>(key);
  } else if (const std::optional<qint64> wide = prefs_->getInt(key);
             wide && *wide >= INT_MIN && *wide <= INT_MAX) {
    stored = int(*wide);
  }
  return setting.accept(stored.value_or(setting.fallback));
}

template <>
QString SettingsStore::setting(const Setting<QString>& setting) const {
  const QString key = q(setting.key);
  const std::optional<QString> stored =
      setting.home == SettingHome::preferences ? prefs_->getString(key) : getSetting<QString>(key);
  return setting.accept(stored.value_or(setting.fallback));
}

template <>
QStringList SettingsStore::setting(const Setting<QStringList>& setting) const {
  const QString key = q(setting.key);
  std::optional<QStringList> stored;
  if (setting.home == SettingHome::preferences) {
    stored = prefs_->getStringList(key);
  } else if (const std::optional<BoxValue> raw = rawSetting(key); raw && raw->is_array()) {
    stored = itemsAsText(raw->get_array(), false);
  }
  return setting.accept(stored.value_or(setting.fallback));
}

template <>
StreamFormat SettingsStore::setting(const Setting<StreamFormat>& setting) const {
  // The format is kept as its name under the same key, reusing the QString path. The fallback name
  // stands in when nothing is stored.
  const Setting<QString> name{setting.home, setting.key, streamFormatName(setting.fallback), {}};
  const QString stored = this->setting(name);
  StreamFormat format = setting.fallback;
  for (StreamFormat known : {StreamFormat::ts, StreamFormat::m3u8}) {
    // An unknown stored name such as "mp4" matches neither format and leaves the fallback.
    if (stored == streamFormatName(known)) format = known;
  }
  return setting.accept(format);
}

template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<bool>& setting, bool value) {
  if (setting.home == SettingHome::preferences) return prefs_->setBool(q(setting.key), value);
  return setSetting(q(setting.key), BoxValue(value));
}

template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<int>& setting, int value) {
  if (setting.home == SettingHome::preferences) return prefs_->setInt(q(setting.key), value);
  return setSetting(q(setting.key), BoxValue(value));
}

template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<QString>& setting, QString value) {
  if (setting.home == SettingHome::preferences) {
    return prefs_->setString(q(setting.key), std::move(value));
  }
  return setSetting(q(setting.key), value);
}

template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<QStringList>& setting,
                                              QStringList value) {
  if (setting.home == SettingHome::preferences) {
    return prefs_->setStringList(q(setting.key), std::move(value));
  }
  // Box lists are written as JSON arrays of strings, the form the QStringList reader's array
  // branch reads back.
  json::array items;
  for (const QString& item : value) items.emplace_back(toJsonString(item));
  return setSetting(q(setting.key), BoxValue(std::move(items)));
}

template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<StreamFormat>& setting,
                                              StreamFormat value) {
  const Setting<QString> name{setting.home, setting.key, streamFormatName(setting.fallback), {}};
  // Only the name is written, so the temporary setting's fallback plays no part here.
  return writeSetting(name, streamFormatName(value));
}

// Replaced values are gone from the disk only after this runs.
QCoro::Task<void> SettingsStore::compactFile() { return settings_->compact(); }

namespace {

// The stored browse values in their stored order.
std::vector<std::pair<QString, QString>> browseEntries(const std::optional<BoxValue>& stored) {
  // Keeps the members in stored object order. Null members and members whose text form is empty
  // are dropped, so an empty value reads the same as an absent key.
  std::vector<std::pair<QString, QString>> out;
  const std::optional<json::value> parsed = parseText(stored);
  if (!parsed || !parsed->is_object()) return out;
  for (const auto& member : parsed->get_object()) {
    if (member.value().is_null()) continue;
    const QString value = jsonTextForm(member.value());
    if (!value.isEmpty()) out.emplace_back(jsonText(member.key()), value);
  }
  return out;
}

}  // namespace

QMap<QString, QString> SettingsStore::catalogBrowse() const {
  QMap<QString, QString> out;
  for (const auto& [key, value] : browseEntries(rawSetting(q(kCatalogBrowse)))) {
    out.insert(key, value);
  }
  return out;
}

std::optional<QString> SettingsStore::catalogBrowseValue(const QString& key) const {
  // An absent key and an empty value both give none, since browseEntries drops empty values.
  const QString value = catalogBrowse().value(key);
  if (value.isEmpty()) return std::nullopt;
  return value;
}

QCoro::Task<void> SettingsStore::setCatalogBrowseValues(
    QMap<QString, std::optional<QString>> values) {
  json::object object;
  // Starts from the entries already stored, so keys not named in `values` survive the rewrite.
  for (const auto& [key, value] : browseEntries(rawSetting(q(kCatalogBrowse)))) {
    object[key.toStdString()] = toJsonString(value);
  }
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    if (it.value() && !it.value()->isEmpty()) {
      object[it.key().toStdString()] = toJsonString(*it.value());
    } else {
      object.erase(it.key().toStdString());
    }
  }
  // The object is stored serialized as a string, which browseEntries parses back.
  return setSetting(q(kCatalogBrowse), json::string(json::serialize(object)));
}

QCoro::Task<void> SettingsStore::setCatalogBrowseValue(std::optional<QString> value) {
  QMap<QString, std::optional<QString>> values;
  // Only "seriesGroup" is changed; the other browse keys are carried over.
  values.insert(QStringLiteral("seriesGroup"), std::move(value));
  return setCatalogBrowseValues(std::move(values));
}

std::optional<QList<ChannelLock>> SettingsStore::channelLocks() const {
  const std::optional<BoxValue> stored = rawSetting(q(kChannelLocks));
  // Returning none instead of an empty list lets callers tell a store that never held locks from
  // one whose list is empty.
  if (!stored || !stored->is_array()) return std::nullopt;
  QList<ChannelLock> out;
  for (const json::value& v : stored->get_array()) {
    if (!v.is_object()) continue;
    try {
      // Only ParseException is caught; other exceptions from fromJson still propagate.
      out.append(ChannelLock::fromJson(v.get_object()));
    } catch (const ParseException&) {
      // One damaged lock does not take the others with it.
    }
  }
  return out;
}

QCoro::Task<void> SettingsStore::setChannelLocks(QList<ChannelLock> locks) {
  json::array array;
  array.reserve(std::size_t(locks.size()));
  for (const ChannelLock& lock : locks) array.emplace_back(lock.toJson());
  return setSetting(q(kChannelLocks), BoxValue(std::move(array)));
}

QStringList SettingsStore::getInboxReadIds() const {
  const std::optional<BoxValue> stored = rawSetting(q(kInboxReadIds));
  const std::optional<json::value> parsed = parseText(stored);
  // The text form is tried first, then an array stored directly as the value.
  if (parsed && parsed->is_array()) return itemsAsText(parsed->get_array(), false);
  if (stored && stored->is_array()) return itemsAsText(stored->get_array(), false);
  return {};
}

QCoro::Task<void> SettingsStore::setInboxReadIds(QStringList ids) {
  // Keeps the newest entries at the end. With 300 ids the first 50 are dropped and 250 remain.
  if (ids.size() > kMaxInboxReadIds) ids = ids.mid(ids.size() - kMaxInboxReadIds);
  return setSetting(q(kInboxReadIds), jsonArrayText(ids));
}

InboxDismissed SettingsStore::getInboxDismissed() const {
  const std::optional<BoxValue> stored = rawSetting(q(kInboxDismissed));
  std::optional<json::value> map;
  // Accepts the JSON text form or an object stored directly as the value.
  if (stored && stored->is_string()) {
    map = parseText(stored);
  } else if (stored && stored->is_object()) {
    map = *stored;
  }
  InboxDismissed out;
  if (!map || !map->is_object()) return out;
  for (const auto& member : map->get_object()) {
    // Each value is coerced rather than rejected, so a damaged entry still yields an id with a
    // number.
    out.emplace_back(jsonText(member.key()), truncatedNumber(member.value()));
  }
  return out;
}

QCoro::Task<void> SettingsStore::setInboxDismissed(InboxDismissed dismissed) {
  // Only the last kMaxInboxDismissed (200) entries are written: for 230 entries, skip is 30.
  const size_t skip = dismissed.size() > size_t(kMaxInboxDismissed)
                          ? dismissed.size() - size_t(kMaxInboxDismissed)
                          : 0;
  json::object object;
  for (size_t i = skip; i < dismissed.size(); ++i) {
    // When an id repeats, the later pair overwrites the earlier value in the object.
    object[dismissed[i].first.toStdString()] = std::int64_t(dismissed[i].second);
  }
  return setSetting(q(kInboxDismissed), json::string(json::serialize(object)));
}

}  // namespace orvane
