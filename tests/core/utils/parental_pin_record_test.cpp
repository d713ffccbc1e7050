#include "core/utils/parental_pin_record.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvane;

TEST(ParentalPinRecord, RecordHasVersionSaltAndDigest) {
  const QString record = hashParentalPin(QStringLiteral("1234"));
  static const QRegularExpression kForm(QStringLiteral("^v1:[0-9a-f]{32}:[0-9a-f]{64}$"));
  EXPECT_TRUE(kForm.match(record).hasMatch()) << record.toStdString();
  EXPECT_EQ(record.size(), 100);

  // The digest covers salt + "\n" + trimmed PIN, and a given salt is taken as it stands.
  const QString expected = QString::fromLatin1(
      QCryptographicHash::hash("SALT\n1234", QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(hashParentalPin(QStringLiteral(" 1234\t"), QStringLiteral("SALT")),
            QStringLiteral("v1:SALT:") + expected);
}

TEST(ParentalPinRecord, FreshSaltsDifferAndEachMatches) {
  const QString a = hashParentalPin(QStringLiteral("0000"));
  const QString b = hashParentalPin(QStringLiteral("0000"));
  EXPECT_NE(a, b);
  EXPECT_TRUE(parentalPinRecordMatches(a, QStringLiteral("0000")));
  EXPECT_TRUE(parentalPinRecordMatches(b, QStringLiteral("0000")));
}

TEST(ParentalPinRecord, MatchingRules) {
  const QString record = hashParentalPin(QStringLiteral("4321"), QStringLiteral("00ff"));
  const QString salt = QStringLiteral("00ff");
  struct Case {
    const char* name;
    QString stored;
    QString typed;
    bool matches;
  };
  const Case cases[] = {
      {"same pin", record, QStringLiteral("4321"), true},
      {"typed with spaces", record, QStringLiteral(" \u00A04321\n"), true},
      {"wrong pin", record, QStringLiteral("4322"), false},
      {"empty typed", record, QString(), false},
      {"two pieces", QStringLiteral("v1:") + salt, QStringLiteral("4321"), false},
      {"four pieces", record + QStringLiteral(":x"), QStringLiteral("4321"), false},
      {"older plain", QStringLiteral("4321"), QStringLiteral(" 4321 "), true},
      {"older plain untrimmed", QStringLiteral(" 4321"), QStringLiteral("4321"), false},
      {"older plain untrimmed typed same", QStringLiteral(" 4321"), QStringLiteral(" 4321"), false},
      {"older plain differs", QStringLiteral("4321"), QStringLiteral("432"), false},
      // An edited file may hold a record of nothing: no PIN opens it, blank or not.
      {"empty stored, empty typed", QString(), QString(), false},
      {"empty stored, blank typed", QString(), QStringLiteral(" \t"), false},
      {"record of an empty pin", hashParentalPin(QString(), salt), QStringLiteral("  "), false},
      {"digest upper case", record.toUpper().replace(0, 2, QStringLiteral("v1")),
       QStringLiteral("4321"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parentalPinRecordMatches(c.stored, c.typed), c.matches) << c.name;
  }
}
