/*
 * Keeps a readable label for this computer in the preferences. resolveDeviceLabel returns the
 * stored label when its version is current and it differs from the bare family name. Otherwise it
 * builds one with buildDeviceLabel, normalizes it with cleanLabel, and writes the label and
 * kDeviceLabelVersion back before returning it. If reading the device information throws, the
 * family name alone is used.
 */
#include "storage/device_label.h"

#include <QRegularExpression>

#include "storage/preference_store.h"
#include "core/utils/text_rules.h"

namespace orvane {

namespace {

// With family "F", name "N" and product "P" the result is "F N (P)", with only a name "F N", and
// with only a product "F P". Parts are trimmed first, so a name of blanks counts as empty.
QString buildDeviceLabel(const QString& family, const std::function<DeviceInfo()>& readInfo) {
  const DeviceInfo info = readInfo();
  const QString name = trimText(info.computerName);
  const QString product = trimText(info.productName);
  if (!name.isEmpty() && !product.isEmpty()) {
    return family + QLatin1Char(' ') + name + QStringLiteral(" (") + product + QLatin1Char(')');
  }
  if (!name.isEmpty()) return family + QLatin1Char(' ') + name;
  if (!product.isEmpty()) return family + QLatin1Char(' ') + product;
  return family;
}

QString cleanLabel(const QString& raw, const QString& family) {
  static const QRegularExpression kBreaks(QStringLiteral("[\\r\\n\\t]+"));
  static const QRegularExpression kSpaces(QString::fromLatin1(kSpaceClass) + QLatin1Char('+'));
  QString label = trimText(raw);
  label.replace(kBreaks, QStringLiteral(" "));
  label.replace(kSpaces, QStringLiteral(" "));
  if (label.isEmpty()) return family;
  // Lengths are counted in UTF-16 units. If unit 79 is a high surrogate, cutting at 80 would keep
  // half a pair, so the label keeps 79 units instead.
  if (label.size() > kDeviceLabelMaxLength) {
    // Never cut a surrogate pair in two.
    const bool splitsPair = label.at(kDeviceLabelMaxLength - 1).isHighSurrogate();
    label.truncate(splitsPair ? kDeviceLabelMaxLength - 1 : kDeviceLabelMaxLength);
  }
  return label;
}

}  // namespace

QCoro::Task<QString> resolveDeviceLabel(std::shared_ptr<PreferenceStore> prefs, QString family,
                                        std::function<DeviceInfo()> readInfo) {
  // A missing version reads as 0, below kDeviceLabelVersion, so labels stored without a version
  // are always rebuilt.
  const qint64 version = prefs->getInt(QString::fromLatin1(kDeviceLabelVersionKey)).value_or(0);
  const QString stored =
      trimText(prefs->getString(QString::fromLatin1(kDeviceLabelKey)).value_or(QString()));
  // A stored label equal to the family name is treated as a fallback and rebuilt, so device
  // information readable later can still replace it.
  if (version >= kDeviceLabelVersion && !stored.isEmpty() && stored != family) co_return stored;

  QString built;
  try {
    built = buildDeviceLabel(family, readInfo);
  } catch (...) {
    built = family;
  }
  const QString label = cleanLabel(built, family);
  // Both write tasks are created before either is awaited, and the label is returned only after
  // both have finished.
  auto labelWrite = prefs->setString(QString::fromLatin1(kDeviceLabelKey), label);
  auto versionWrite =
      prefs->setInt(QString::fromLatin1(kDeviceLabelVersionKey), kDeviceLabelVersion);
  co_await std::move(labelWrite);
  co_await std::move(versionWrite);
  co_return label;
}

}  // namespace orvane
