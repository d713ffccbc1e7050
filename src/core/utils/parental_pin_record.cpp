#include "core/utils/parental_pin_record.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

constexpr int kSaltBytes = 16;

QString newSalt() {
  QByteArray raw(kSaltBytes, Qt::Uninitialized);
  for (char& byte : raw) byte = char(QRandomGenerator::system()->bounded(256));
  return QString::fromLatin1(raw.toHex());
}

// Compares without an early exit, so the time taken does not tell where the texts differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::max(a.size(), b.size());
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (qsizetype i = 0; i < n; ++i) {
    const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
    const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
    diff |= x ^ y;
  }
  return diff == 0;
}

}  // namespace

QString hashParentalPin(const QString& pin, const std::optional<QString>& salt) {
  const QString saltText = salt ? *salt : newSalt();
  const QByteArray input = (saltText + QLatin1Char('\n') + trimText(pin)).toUtf8();
  const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex();
  return QStringLiteral("v1:") + saltText + QLatin1Char(':') + QString::fromLatin1(digest);
}

bool isParentalPinRecord(const QString& stored) { return stored.startsWith(QLatin1String("v1:")); }

bool parentalPinRecordMatches(const QString& stored, const QString& typedPin) {
  const QString typed = trimText(typedPin);
  // A PIN is never empty: a stored record of nothing (an edited or damaged file) opens to none.
  if (typed.isEmpty()) return false;
  if (!isParentalPinRecord(stored)) {
    return constantTimeEquals(stored.toUtf8(), typed.toUtf8());
  }
  const QStringList pieces = stored.split(QLatin1Char(':'));
  if (pieces.size() != 3) return false;
  return constantTimeEquals(hashParentalPin(typed, pieces[1]).toUtf8(), stored.toUtf8());
}

}  // namespace orvane
