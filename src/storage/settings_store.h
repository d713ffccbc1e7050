#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "models/channel_lock.h"
#include "storage/box_database.h"
#include "storage/setting_table.h"

namespace orvane {

class Box;
class PreferenceStore;

// Dismissed inbox entries: id to the stored integer, in the order they were added.
using InboxDismissed = std::vector<std::pair<QString, qint64>>;

// The box "settings_box" and the settings of the table (setting_table.h), which live either
// there or in the preference store; also the browse choices and the inbox marks kept in the box.
// Opened by AppStorage; UI thread only.
class SettingsStore {
 public:
  static constexpr int kMaxInboxReadIds = 250;
  static constexpr int kMaxInboxDismissed = 200;

  explicit SettingsStore(std::shared_ptr<PreferenceStore> prefs);
  ~SettingsStore();

  QCoro::Task<void> open();

  // The raw value under the key taken as T (bool, qint64, int, double, QString), or none.
  template <typename T>
  std::optional<T> getSetting(const QString& key) const;
  std::optional<BoxValue> rawSetting(const QString& key) const;
  QCoro::Task<void> setSetting(QString key, BoxValue value);
  QCoro::Task<void> setSetting(QString key, const QString& value);

  // The stored value under the setting's rules: the fallback when nothing or a value of
  // another kind is stored, or a value the setting does not accept.
  template <typename T>
  T setting(const Setting<T>& setting) const;
  // Stores the value as given; reading it back applies the rules.
  template <typename T>
  QCoro::Task<void> writeSetting(const Setting<T>& setting, T value);

  // Rebuilds the box file, so values that changes replaced are gone from the disk.
  QCoro::Task<void> compactFile();

  // Browse keys ("liveCountry", "livePack", "vodGroup", "vodPack", "seriesGroup") to values.
  QMap<QString, QString> catalogBrowse() const;
  std::optional<QString> catalogBrowseValue(const QString& key) const;
  // A none or empty value removes the key.
  QCoro::Task<void> setCatalogBrowseValues(QMap<QString, std::optional<QString>> values);
  QCoro::Task<void> setCatalogBrowseValue(std::optional<QString> value);

  // The channel locks kept beside the locked ids, in their order; none while no version that
  // keeps them has stored any. A lock that does not read is left out.
  std::optional<QList<ChannelLock>> channelLocks() const;
  // Replaces them all in one transaction: a kill leaves the old list or the new one.
  QCoro::Task<void> setChannelLocks(QList<ChannelLock> locks);

  QStringList getInboxReadIds() const;
  QCoro::Task<void> setInboxReadIds(QStringList ids);
  InboxDismissed getInboxDismissed() const;
  QCoro::Task<void> setInboxDismissed(InboxDismissed dismissed);

 private:
  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<Box> settings_;
};

template <>
std::optional<bool> SettingsStore::getSetting<bool>(const QString& key) const;
template <>
std::optional<qint64> SettingsStore::getSetting<qint64>(const QString& key) const;
template <>
std::optional<int> SettingsStore::getSetting<int>(const QString& key) const;
template <>
std::optional<double> SettingsStore::getSetting<double>(const QString& key) const;
template <>
std::optional<QString> SettingsStore::getSetting<QString>(const QString& key) const;

template <>
bool SettingsStore::setting(const Setting<bool>& setting) const;
template <>
int SettingsStore::setting(const Setting<int>& setting) const;
template <>
QString SettingsStore::setting(const Setting<QString>& setting) const;
template <>
QStringList SettingsStore::setting(const Setting<QStringList>& setting) const;
template <>
StreamFormat SettingsStore::setting(const Setting<StreamFormat>& setting) const;
template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<bool>& setting, bool value);
template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<int>& setting, int value);
template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<QString>& setting, QString value);
template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<QStringList>& setting,
                                              QStringList value);
template <>
QCoro::Task<void> SettingsStore::writeSetting(const Setting<StreamFormat>& setting,
                                              StreamFormat value);

}  // namespace orvane
