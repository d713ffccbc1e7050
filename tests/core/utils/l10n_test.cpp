/*
 * Checks how translation tables are loaded from a directory of per-language JSON files and how
 * L10n looks up keys with fallbacks. The fixture writes the en, tr, de and ar files into a
 * temporary directory, runTask drives the loadI18nMaps coroutine to completion, and
 * L10n::forLanguage builds a lookup from the loaded maps.
 */
#include "core/utils/l10n.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "run_task.h"
#include "temp_dir.h"

using namespace orvane;
using orvane::testkit::runTask;

namespace {

class L10nTest : public orvane::testkit::TempDirTest {
 protected:
  void write(const char* code, const QByteArray& json) {
    QFile f(tempPath(QStringLiteral("%1.json").arg(QLatin1String(code))));
    // The ASSERT only returns from this helper, so a failed open does not stop the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
  }
  void writeAll() {
    write("en", R"({"hello":"Hello","only_en":"English only","empty":""})");
    write("tr", R"({"hello":"Merhaba"})");
    write("de", R"({"hello":"Hallo"})");
    write("ar", R"({"hello":"مرحبا"})");
  }
};

TEST_F(L10nTest, FallbacksByLanguage) {
  writeAll();
  const I18nMaps maps = runTask(loadI18nMaps(tempPath()));
  // An unknown language such as fr reads the English table.
  const L10n fr = L10n::forLanguage(maps, QStringLiteral("fr"));
  const L10n de = L10n::forLanguage(maps, QStringLiteral("de"));
  const L10n tr = L10n::forLanguage(maps, QStringLiteral("tr"));
  EXPECT_EQ(fr.t(QStringLiteral("hello")), QStringLiteral("Hello"));
  EXPECT_EQ(de.t(QStringLiteral("hello")), QStringLiteral("Hallo"));
  EXPECT_EQ(de.t(QStringLiteral("only_en")), QStringLiteral("English only"));
  EXPECT_EQ(L10n::forLanguage(maps, QStringLiteral("ar"))(QStringLiteral("only_en")),
            QStringLiteral("English only"));
  // Turkish is not completed from English: a missing key shows as the key.
  EXPECT_EQ(tr.t(QStringLiteral("only_en")), QStringLiteral("only_en"));
  // An empty translation is returned as empty, not replaced by the key.
  EXPECT_EQ(fr.t(QStringLiteral("empty")), QString());
  // With no tables loaded, a lookup gives back the key itself.
  EXPECT_EQ(L10n::forLanguage({}, QStringLiteral("en")).t(QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(L10nTest, BadTablesFailTheLoad) {
  writeAll();
  // Each broken case starts from a fresh full set, so only the one named fault makes the load
  // throw: a non-string value, a missing language file or a root that is not an object.
  write("de", R"({"hello":1})");
  EXPECT_THROW(runTask(loadI18nMaps(tempPath())), std::runtime_error);
  writeAll();
  QFile::remove(tempPath(QStringLiteral("ar.json")));
  EXPECT_THROW(runTask(loadI18nMaps(tempPath())), std::runtime_error);
  writeAll();
  write("en", "[]");
  EXPECT_THROW(runTask(loadI18nMaps(tempPath())), std::runtime_error);
}

// An Arabic text that starts with a Latin word (the product's name, a placeholder) is marked to
// read right to left; one that starts in Arabic, one with no Arabic at all and every other
// language's texts stay as they are.
TEST_F(L10nTest, ArabicTextsStartingInLatinAreMarkedRightToLeft) {
  write("en", R"({"note":"Orvane plays only.","name":"Orvane","lead":"{name} left"})");
  write("tr", R"({"note":"Orvane yalnızca oynatır."})");
  write("de", R"({"note":"Orvane spielt nur ab."})");
  write("ar", R"({"note":"Orvane مشغّل فقط.","name":"Orvane","lead":"{name} غادر","own":"مرحبا Orvane"})");
  // U+200F is the right-to-left mark that is put in front of marked texts.
  const QChar rlm(0x200F);
  const I18nMaps loaded = runTask(loadI18nMaps(tempPath()));
  // The coroutine loader and the direct reader must apply the same marking.
  for (const I18nMaps& maps : {loaded, readI18nMaps(tempPath())}) {
    const TranslationTable& ar = maps[QStringLiteral("ar")];
    EXPECT_EQ(ar.value(QStringLiteral("note")), rlm + QStringLiteral("Orvane مشغّل فقط."));
    EXPECT_EQ(ar.value(QStringLiteral("lead")), rlm + QStringLiteral("{name} غادر"));
    // A text that is only Latin, with no Arabic in it, gets no mark; a text starting in Arabic
    // gets none either.
    EXPECT_EQ(ar.value(QStringLiteral("name")), QStringLiteral("Orvane"));
    EXPECT_EQ(ar.value(QStringLiteral("own")), QStringLiteral("مرحبا Orvane"));
    EXPECT_EQ(maps[QStringLiteral("tr")].value(QStringLiteral("note")),
              QStringLiteral("Orvane yalnızca oynatır."));
    EXPECT_EQ(maps[QStringLiteral("de")].value(QStringLiteral("note")),
              QStringLiteral("Orvane spielt nur ab."));
    EXPECT_EQ(maps[QStringLiteral("en")].value(QStringLiteral("note")),
              QStringLiteral("Orvane plays only."));
  }
}

TEST_F(L10nTest, PackagedTablesLoad) {
  // Called without a path, the loader reads the tables shipped with the app, one for each of the
  // four languages.
  const I18nMaps maps = runTask(loadI18nMaps());
  EXPECT_EQ(maps.size(), 4);
}

}  // namespace
