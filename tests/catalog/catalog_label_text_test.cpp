#include "catalog/catalog_label_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "catalog/adult_content.h"
#include "catalog/category_labels.h"
#include "catalog/live_channel_facets.h"
#include "catalog/live_pack_selection.h"
#include "catalog/live_sections.h"
#include "catalog/poster_browse_index.h"

using namespace orvane;

namespace {

// A packaged table as it stands.
L10n packagedLabels(const char* code) {
  QFile file(qEnvironmentVariable("ORVANE_TEST_SOURCE_DIR") +
             QStringLiteral("/assets/i18n/%1.json").arg(QLatin1String(code)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return L10n(parseTranslationTable(file.readAll()), QString::fromLatin1(code));
}

// Brand names are the same in every language; every other label the classifiers make is a word.
bool isBrand(QStringView label) {
  return label.startsWith(u"beIN") || label == u"Netflix" || label == u"Disney+" ||
         label == u"Prime Video" || label == u"Apple TV+" || label == u"HBO" || label == u"Exxen" ||
         label == u"BluTV" || label == u"Gain" || label == u"Tivibu" || label == u"Tabi" ||
         label == u"Mubi";
}

// Every label the classifiers make has a key, so a label added there without one shows here.
TEST(CatalogLabelText, EveryAppMadeLabelHasAKey) {
  QList<QStringView> labels;
  for (QStringView l : liveCountryOrder) labels << l;
  for (QStringView l : liveSectionOrder) labels << l;
  for (QStringView l : posterGroupOrder) labels << l;
  labels << kFavoritesPack << kRecentPack << kAdultGroupLabel << kOtherLabel << u"Genel"
         << u"Film & Dizi";
  for (const auto& entry : countryCodeLabels) labels << entry.second;
  for (QStringView label : labels) {
    if (isBrand(label)) continue;
    EXPECT_TRUE(catalogLabelKey(label).has_value()) << label.toString().toStdString();
  }
  const QStringList keys = catalogLabelKeys();
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

// Drawn in the viewer's language; Turkish draws the label itself; the panel's own names and the
// brands stay as they are; a table without the key shows the label, never the key.
TEST(CatalogLabelText, OnlyTheAppsOwnLabelsAreTranslated) {
  const L10n tr = packagedLabels("tr");
  const L10n en = packagedLabels("en");
  const L10n de = packagedLabels("de");
  const L10n ar = packagedLabels("ar");
  const struct {
    const char16_t* label;
    const char16_t* english;
    const char16_t* german;
  } cases[] = {
      {u"Türkiye", u"Turkey", u"Türkei"},
      {u"ABD", u"USA", u"USA"},
      {u"İngiltere", u"United Kingdom", u"Vereinigtes Königreich"},
      {u"Ulusal", u"National", u"National"},
      {u"Çocuk", u"Kids", u"Kinder"},
      {u"Son izlenen", u"Recently watched", u"Zuletzt gesehen"},
      {u"Yetişkin", u"Adult", u"Erwachsene"},
      {u"Diğer", u"Other", u"Sonstige"},
      {u"Bilim Kurgu", u"Science fiction", u"Science-Fiction"},
      // The panel's own category names and the brands are names.
      {u"TR | Haber", u"TR | Haber", u"TR | Haber"},
      {u"beIN Spor", u"beIN Spor", u"beIN Spor"},
      {u"Netflix", u"Netflix", u"Netflix"},
  };
  for (const auto& c : cases) {
    const QString label = QString::fromUtf16(c.label);
    SCOPED_TRACE(label.toStdString());
    EXPECT_EQ(catalogLabelText(label, tr), label);
    EXPECT_EQ(catalogLabelText(label, en), QString::fromUtf16(c.english));
    EXPECT_EQ(catalogLabelText(label, de), QString::fromUtf16(c.german));
    const QString arabic = catalogLabelText(label, ar);
    EXPECT_FALSE(arabic.isEmpty());
    if (catalogLabelKey(label)) EXPECT_NE(arabic, QString::fromUtf16(c.english));
  }
  EXPECT_EQ(catalogLabelText(QStringLiteral("Spor"), L10n()), QStringLiteral("Spor"));
}

}  // namespace
