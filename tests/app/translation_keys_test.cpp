#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "core/utils/l10n.h"
#include "data/notifications/changelog.h"

using namespace orvane;

namespace {

QString sourceRoot() { return qEnvironmentVariable("ORVANE_TEST_SOURCE_DIR"); }

// One packaged table as it stands: German and Arabic without the English they are completed from.
TranslationTable packagedTable(const char* code) {
  QFile file(sourceRoot() + QStringLiteral("/assets/i18n/%1.json").arg(QLatin1String(code)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return parseTranslationTable(file.readAll());
}

// Every key the app's sources name: the literal of a lookup ("t("...")", "l10n.t(QStringLiteral(
// "..."))"), and any literal that is a key of some table (keys kept in lists of rows, sections,
// pills and the like).
QSet<QString> keysUsedInSources(const QSet<QString>& knownKeys) {
  static const QRegularExpression lookup(
      QStringLiteral("\\bt\\(\\s*(?:QStringLiteral\\(|QLatin1String\\(|QString::fromLatin1\\()?\\s*"
                     "\"([a-z][a-z0-9_]*)\""));
  static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9_]*)\""));
  QSet<QString> used;
  QDirIterator files(sourceRoot() + QStringLiteral("/src"),
                     {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto m = lookup.globalMatch(text); m.hasNext();) used.insert(m.next().captured(1));
    for (auto m = literal.globalMatch(text); m.hasNext();) {
      const QString word = m.next().captured(1);
      if (knownKeys.contains(word)) used.insert(word);
    }
  }
  return used;
}

// Every text on screen is in the app's language: each key the app uses has a text of its own in
// all four tables (German and Arabic would otherwise show the English fallback, Turkish the key).
TEST(TranslationKeys, EveryKeyTheAppUsesIsInAllFourTables) {
  const char* const codes[] = {"en", "tr", "de", "ar"};
  QHash<QString, TranslationTable> tables;
  QSet<QString> known;
  for (const char* code : codes) {
    tables.insert(QLatin1String(code), packagedTable(code));
    ASSERT_FALSE(tables.value(QLatin1String(code)).isEmpty()) << code;
    for (auto it = tables[QLatin1String(code)].cbegin(); it != tables[QLatin1String(code)].cend();
         ++it)
      known.insert(it.key());
  }
  const QSet<QString> used = keysUsedInSources(known);
  // The walk finds the keys of lookups and of the lists alike.
  for (const char* key :
       {"connect", "profile_name", "active_badge", "scan_playlist_qr", "player_err_audio",
        "update_check_failed", "privacy_policy", "parental_pin"})
    EXPECT_TRUE(used.contains(QLatin1String(key))) << key;
  for (const QString& key : used) {
    for (const char* code : codes) {
      const TranslationTable& table = tables[QLatin1String(code)];
      EXPECT_TRUE(table.contains(key))
          << key.toStdString() << " is missing from " << code << ".json";
      EXPECT_FALSE(table.value(key).trimmed().isEmpty() && table.contains(key))
          << key.toStdString() << " is empty in " << code << ".json";
    }
  }
}

// German speaks to the viewer as "du" throughout, as the Turkish texts use the familiar form: no
// "Ihnen", no "Ihr…", and "Sie" only where it starts a sentence (there it means "it").
bool soundsFormal(const QString& german) {
  static const QRegularExpression formal(
      QStringLiteral("\\b(Ihnen|Ihr|Ihre|Ihrer|Ihren|Ihrem|Ihres)\\b|(?<![.:!?] )(?<!^)\\bSie\\b"));
  return formal.match(german).hasMatch();
}

TEST(TranslationKeys, GermanSaysDuThroughout) {
  const TranslationTable german = packagedTable("de");
  ASSERT_FALSE(german.isEmpty());
  for (auto it = german.cbegin(); it != german.cend(); ++it)
    EXPECT_FALSE(soundsFormal(it.value())) << it.key().toStdString() << ": " << it.value().toStdString();
  // Both forms of "you" that the viewer reads in German are the familiar one.
  EXPECT_TRUE(german.value(QStringLiteral("tagline")).startsWith(QStringLiteral("Dein")));
  // The check itself tells the two forms apart.
  EXPECT_TRUE(soundsFormal(QStringLiteral("Filme aus Ihren Playlists")));
  EXPECT_TRUE(soundsFormal(QStringLiteral("ein Verlauf, an dem Sie weiterschauen")));
  EXPECT_FALSE(soundsFormal(QStringLiteral("Der Server antwortet nicht. Sie ist leer.")));
}

// The notes of each release, read in the notifications, say "du" as well.
TEST(TranslationKeys, GermanChangelogSaysDu) {
  QFile file(sourceRoot() + QStringLiteral("/assets/changelog.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto entries = parseChangelogEntries(file.readAll());
  ASSERT_FALSE(entries.empty());
  int lines = 0;
  for (const auto& entry : entries) {
    const boost::json::value* de = entry.if_contains("de");
    ASSERT_TRUE(de && de->is_array()) << "an entry without German notes";
    for (const boost::json::value& line : de->get_array()) {
      ASSERT_TRUE(line.is_string());
      const QString text = QString::fromUtf8(line.get_string().data(), qsizetype(line.get_string().size()));
      EXPECT_FALSE(soundsFormal(text)) << text.toStdString();
      ++lines;
    }
  }
  EXPECT_GT(lines, 0);
}

}  // namespace
