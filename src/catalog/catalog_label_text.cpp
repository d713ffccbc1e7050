/*
 * Maps the app's fixed Turkish catalogue labels to translation keys through one constant table,
 * and turns a label into the viewer's text by looking that key up in an L10n string table. A hash
 * built once from the table, keyed by views into its string literals, serves every lookup. Labels
 * that are not in the table pass through unchanged, so a panel's own category names are shown as
 * they are.
 */
#include "catalog/catalog_label_text.h"

#include <QHash>

#include <utility>

namespace orvane {

namespace {

// The label points at a static literal. That is what lets the lookup hash keep QStringView keys
// without owning the text.
struct LabelKey {
  const char16_t* label;
  const char* key;
};

// Countries in their display order, then the sections, packs, groups and genres.
constexpr LabelKey kLabelKeys[] = {
    {u"Türkiye", "label_turkey"},
    {u"ABD", "label_usa"},
    {u"İngiltere", "label_uk"},
    {u"Almanya", "label_germany"},
    {u"Fransa", "label_france"},
    {u"İtalya", "label_italy"},
    {u"İspanya", "label_spain"},
    {u"Hollanda", "label_netherlands"},
    {u"Portekiz", "label_portugal"},
    {u"Belçika", "label_belgium"},
    {u"Avusturya", "label_austria"},
    {u"İsviçre", "label_switzerland"},
    {u"Yunanistan", "label_greece"},
    {u"Bulgaristan", "label_bulgaria"},
    {u"Romanya", "label_romania"},
    {u"Polonya", "label_poland"},
    {u"Rusya", "label_russia"},
    {u"Azerbaycan", "label_azerbaijan"},
    {u"Gürcistan", "label_georgia"},
    {u"Balkan", "label_balkans"},
    {u"Arnavutluk", "label_albania"},
    {u"Sırbistan", "label_serbia"},
    {u"Hırvatistan", "label_croatia"},
    {u"Bosna", "label_bosnia"},
    {u"Kosova", "label_kosovo"},
    {u"Makedonya", "label_macedonia"},
    {u"Ukrayna", "label_ukraine"},
    {u"İskandinav", "label_scandinavia"},
    {u"İsveç", "label_sweden"},
    {u"Norveç", "label_norway"},
    {u"Danimarka", "label_denmark"},
    {u"Finlandiya", "label_finland"},
    {u"Çekya", "label_czechia"},
    {u"Macaristan", "label_hungary"},
    {u"İrlanda", "label_ireland"},
    {u"Arapça", "label_arabic"},
    {u"BAE", "label_uae"},
    {u"Suudi Arabistan", "label_saudi_arabia"},
    {u"Kuveyt", "label_kuwait"},
    {u"Katar", "label_qatar"},
    {u"Mısır", "label_egypt"},
    {u"Fas", "label_morocco"},
    {u"Tunus", "label_tunisia"},
    {u"Cezayir", "label_algeria"},
    {u"İsrail", "label_israel"},
    {u"Irak", "label_iraq"},
    {u"İran", "label_iran"},
    {u"Hindistan", "label_india"},
    {u"Pakistan", "label_pakistan"},
    {u"Çin", "label_china"},
    {u"Japonya", "label_japan"},
    {u"Kore", "label_korea"},
    {u"Avustralya", "label_australia"},
    {u"Kanada", "label_canada"},
    {u"Brezilya", "label_brazil"},
    {u"Meksika", "label_mexico"},
    {u"Arjantin", "label_argentina"},
    {u"Avrupa", "label_europe"},
    {u"Latince", "label_latin"},
    {u"Asya", "label_asia"},
    {u"Afrika", "label_africa"},
    {u"Diğer", "label_other"},
    {u"Ulusal", "label_national"},
    {u"Spor", "label_sports"},
    {u"Belgesel", "label_documentary"},
    {u"Çocuk", "label_kids"},
    {u"Müzik", "label_music"},
    {u"Radyo", "label_radio"},
    {u"Sinema", "label_cinema"},
    {u"Film & Dizi", "label_movies_series"},
    {u"Favoriler", "label_favorites"},
    {u"Son izlenen", "label_recent"},
    {u"Yetişkin", "label_adult"},
    {u"Genel", "label_general"},
    {u"Aksiyon", "label_action"},
    {u"Komedi", "label_comedy"},
    {u"Dram", "label_drama"},
    {u"Korku", "label_horror"},
    {u"Gerilim", "label_thriller"},
    {u"Bilim Kurgu", "label_scifi"},
    {u"Animasyon", "label_animation"},
    {u"Aile", "label_family"},
    {u"Romantik", "label_romance"},
    {u"Yerli", "label_local"},
};

// Built on the first call as a function-local static, whose initialisation C++ runs once even
// across threads. Its QStringView keys stay valid because they view the table's literals, which
// live for the whole program.
const QHash<QStringView, QString>& keyByLabel() {
  static const QHash<QStringView, QString> keys = [] {
    QHash<QStringView, QString> out;
    // QHash::insert replaces an existing entry, so a label listed twice in the table would keep
    // only its last key.
    for (const LabelKey& entry : kLabelKeys)
      out.insert(QStringView(entry.label), QString::fromLatin1(entry.key));
    return out;
  }();
  return keys;
}

}  // namespace

// The lookup is exact and case-sensitive: "Türkiye" finds label_turkey, but "türkiye" or "TURKEY"
// finds nothing.
std::optional<QString> catalogLabelKey(QStringView label) {
  const auto& keys = keyByLabel();
  const auto it = keys.constFind(label);
  if (it == keys.cend()) return std::nullopt;
  return *it;
}

QString catalogLabelText(const QString& label, const L10n& l10n) {
  const std::optional<QString> key = catalogLabelKey(label);
  // A label without a key is a panel's own name and is returned exactly as given.
  if (!key) return label;
  // A table without the key (a test's own, say) shows the label rather than the key.
  const auto it = l10n.strings().constFind(*key);
  // An empty translation also falls back to the label, so a half-filled language table never draws
  // a blank.
  return it == l10n.strings().cend() || it->isEmpty() ? label : *it;
}

// Keys come back in table order, countries first, each built as a fresh QString on every call.
QStringList catalogLabelKeys() {
  QStringList keys;
  for (const LabelKey& entry : kLabelKeys) keys.append(QString::fromLatin1(entry.key));
  return keys;
}

}  // namespace orvane
