#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QMap>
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

// German speaks to the viewer as "du" throughout: no "Ihnen", no "Ihr…", and "Sie" only where it
// starts a sentence (there it means "it").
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

// The lines of one language in every release's notes.
QStringList changelogLines(const char* language) {
  QFile file(sourceRoot() + QStringLiteral("/assets/changelog.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList out;
  for (const auto& entry : parseChangelogEntries(file.readAll())) {
    const boost::json::value* lines = entry.if_contains(language);
    EXPECT_TRUE(lines && lines->is_array()) << "an entry without notes in " << language;
    if (!lines || !lines->is_array()) continue;
    for (const boost::json::value& line : lines->get_array())
      if (line.is_string())
        out << QString::fromUtf8(line.get_string().data(), qsizetype(line.get_string().size()));
  }
  return out;
}

// The notes of each release, read in the notifications, say "du" as well.
TEST(TranslationKeys, GermanChangelogSaysDu) {
  const QStringList lines = changelogLines("de");
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& text : lines) EXPECT_FALSE(soundsFormal(text)) << text.toStdString();
}

// Turkish speaks to the viewer as "siz" throughout, as the sign-in cards and the phone page do.
// The familiar forms it must not use: the pronoun, a participle with the familiar possessive
// ("kaldığın"), the familiar possessive of the viewer's list and password ("listeni", "şifren")
// or of a plural where no genitive can stand (at a clause's end, before "ve" or an adverb:
// "kanalların, filmlerin", "bilgilerin şifrelenerek"), the familiar person of a verb ("gördün",
// "ister misin", "yapabilirsin"), a bare command joined to the next clause ("basılı tut ya da"),
// and in a sentence a bare command at the end of a clause ("kontrol et.", "dokun,"). Short labels
// without a full stop (buttons, key legends, placeholders, dialog titles) name an action and may
// stay bare ("Kaydet", "OK: izle"); a heading, a kicker or a hint (named by its key) speaks to
// the viewer and may not ("PROFİL SEÇİN", "… gösterir").
const QString& commandWords() {
  static const QString words = QStringLiteral(
      "seç|ekle|dene|aç|gir|dokun|yapıştır|aktar|kullan|bekle|bitir|et|tara|okut|hizala|kapat|"
      "kaldır|bas|koy|tut|izle|değiştir|sil|yaz|bak|gönder|kaydet|göster");
  return words;
}

QRegularExpression turkishPattern(const QString& p) {
  // Case-sensitive: a caseless match would take the dotless "ı" for "i".
  return QRegularExpression(p, QRegularExpression::UseUnicodePropertiesOption);
}

bool speaksToTheViewer(const QString& key) {
  return key.endsWith(QLatin1String("_heading")) || key.endsWith(QLatin1String("_kicker")) ||
         key.endsWith(QLatin1String("_hint"));
}

// The text (or its last "·" part) ends in a bare command, small or in capitals, that is not the
// action of a key legend ("OK: aç").
bool endsInBareCommand(const QString& text) {
  static const QRegularExpression bare =
      turkishPattern(QStringLiteral("(?<!\\w)(%1|%2)\\s*$")
                         .arg(commandWords(), QLocale(QLocale::Turkish).toUpper(commandWords())));
  const QString part = text.section(u'·', -1);
  return !part.contains(u':') && bare.match(part).hasMatch();
}

bool soundsFamiliar(const QString& turkish, const QString& key = {}) {
  static const QRegularExpression familiar[] = {
      turkishPattern(QStringLiteral("\\b[Ss](en|eni|ana|enin|ende|enden|eninle)\\b")),
      turkishPattern(QStringLiteral("(dığ|diğ|duğ|düğ|tığ|tiğ|tuğ|tüğ)(ın|in|un|ün)(?!\\w)")),
      turkishPattern(QStringLiteral("(?<!\\w)([Ll]iste|[Şş]ifre)n(i|e|de|den)?(?!\\w)")),
      turkishPattern(QStringLiteral(
          "\\w(lar|ler)(ın|in)(?=\\s*([,;.!?]|$)|\\s+ve\\b|\\s+\\w+(arak|erek)(?!\\w))")),
      turkishPattern(QStringLiteral("\\w{2,}(dın|dun|dün)(?!\\w)")),
      turkishPattern(QStringLiteral("\\b(mısın|misin|musun|müsün)\\b|(yor|bilir|acak|ecek|malı|"
                                    "meli)(sun|sün|sın|sin)(?!\\w)")),
      turkishPattern(QStringLiteral("(?<!\\w)(%1)\\s+(ya da|veya)(?!\\w)").arg(commandWords())),
  };
  for (const QRegularExpression& form : familiar)
    if (form.match(turkish).hasMatch()) return true;
  if (speaksToTheViewer(key) && endsInBareCommand(turkish)) return true;
  static const QRegularExpression sentence(QStringLiteral("[.!?…]"));
  static const QRegularExpression command =
      turkishPattern(QStringLiteral("\\b(%1)\\s*([.!?,;—]|$)").arg(commandWords()));
  return sentence.match(turkish).hasMatch() && command.match(turkish).hasMatch();
}

// The add-playlist form's four texts stand word for word in the familiar voice they were given
// in; they are the only ones.
const QMap<QString, QString>& turkishFixedFamiliarTexts() {
  static const QMap<QString, QString> texts = {
      {QStringLiteral("xtream_heading"), QString::fromUtf16(u"Yayınını ekle")},
      {QStringLiteral("xtream_intro"),
       QString::fromUtf16(
           u"Panel adresi, get.php veya TinyURL yapıştır — kullanıcı ve şifre otomatik dolar.")},
      {QStringLiteral("xtream_phone_hint"),
       QString::fromUtf16(u"Kumandayla yazmak zor mu? QR ile aktar")},
      {QStringLiteral("xtream_details_encrypted"),
       QString::fromUtf16(u"Bağlantı bilgilerin şifrelenerek saklanır.")},
  };
  return texts;
}

TEST(TranslationKeys, TurkishSaysSizThroughout) {
  const TranslationTable turkish = packagedTable("tr");
  ASSERT_FALSE(turkish.isEmpty());
  for (auto it = turkish.cbegin(); it != turkish.cend(); ++it) {
    if (turkishFixedFamiliarTexts().contains(it.key())) continue;
    EXPECT_FALSE(soundsFamiliar(it.value(), it.key()))
        << it.key().toStdString() << ": " << it.value().toStdString();
  }
  for (auto it = turkishFixedFamiliarTexts().cbegin(); it != turkishFixedFamiliarTexts().cend();
       ++it)
    EXPECT_EQ(turkish.value(it.key()).toStdString(), it.value().toStdString());
  const QStringList notes = changelogLines("tr");
  ASSERT_FALSE(notes.isEmpty());
  for (const QString& text : notes) EXPECT_FALSE(soundsFamiliar(text)) << text.toStdString();
  // The chooser's heading and the password line in the one voice.
  EXPECT_EQ(turkish.value(QStringLiteral("choose_playlist")), QString::fromUtf16(u"Oynatma listenizi seçin"));
  EXPECT_TRUE(turkish.value(QStringLiteral("password_not_kept")).contains(QString::fromUtf16(u"şifreniz")));
  // The check itself tells the two voices apart.
  for (const char16_t* familiar :
       {u"Oynatma listeni seç", u"şifren yalnızca Orvane açıkken tutulur.", u"Kaldığın yerden devam et",
        u"Her şeyi gördün", u"Kalbe dokun, burada dursun.", u"Oraya yazılabildiğini kontrol et.",
        u"Bunu ister misin?", u"Sen de bildir"})
    EXPECT_TRUE(soundsFamiliar(QString::fromUtf16(familiar))) << QString::fromUtf16(familiar).toStdString();
  for (const char16_t* formal :
       {u"Oynatma listenizi seçin", u"şifreniz yalnızca Orvane açıkken tutulur.", u"Kaldığınız yerden devam edin",
        u"Her şeyi gördünüz", u"Kalbe dokunun, burada dursun.", u"Adresi kontrol edin.", u"Kaydet",
        u"OK: izle · Sil: listeden kaldır", u"Lütfen kaydedin."})
    EXPECT_FALSE(soundsFamiliar(QString::fromUtf16(formal))) << QString::fromUtf16(formal).toStdString();
}

// Every text the app once said in the familiar voice, under its key: the check hears each one.
TEST(TranslationKeys, TurkishCheckHearsEveryFamiliarTextTheAppOnceHad) {
  struct Case {
    const char* key;
    const char16_t* text;
  };
  const Case cases[] = {
      {"hub_movies_hint", u"İstediğin an filmler"},
      {"notifications_empty_hint", u"Her şeyi gördün"},
      {"fav_hint", u"Favori kanalların, filmlerin ve dizilerin"},
      {"no_favorites_hint", u"Bir kanal, film ya da dizideki kalbe dokun, burada dursun."},
      {"fav_keys_hint", u"OK: aç · OK'yi basılı tut ya da Menü: klasöre koy"},
      {"no_watchlist", u"İzleme listen boş"},
      {"xtream_heading", u"Yayınını ekle"},
      {"xtream_intro",
       u"Panel adresi, get.php veya TinyURL yapıştır — kullanıcı ve şifre otomatik dolar."},
      {"xtream_phone_hint", u"Kumandayla yazmak zor mu? QR ile aktar"},
      {"xtream_details_encrypted", u"Bağlantı bilgilerin şifrelenerek saklanır."},
      {"error_storage_folder",
       u"Uygulamanın verileri için klasör oluşturulamıyor. Oraya yazılabildiğini kontrol et."},
      {"error_storage_access",
       u"Uygulama veri dosyalarına yazamıyor. Dosyaların izinlerini kontrol et."},
      {"choose_profile_kicker", u"PROFİL SEÇ"},
      {"choose_playlist", u"Oynatma listeni seç"},
      {"choose_playlist_hint",
       u"Kaldığın yerden devam etmek için bir profil seç ya da yeni bir liste ekle."},
      {"choose_playlist_footer",
       u"En fazla dört profil saklanır. Bir profili kaldırmak için köşedeki düğmeyi kullan."},
      {"password_not_kept",
       u"Bu bilgisayarda güvenli anahtar deposu yok: şifren yalnızca Orvane açıkken tutulur ve bir "
       u"dahaki sefere "
       u"yeniden sorulur."},
      {"password_kept_encrypted",
       u"Şifren bu bilgisayarda şifrelenerek saklanır; anahtarı sistemin güvenli anahtar "
       u"deposundadır."},
      {"m3u_link_kept_as_typed",
       u"Bu bağlantının yolundaki bir şifre bağlantının geri kalanından ayırt edilemez: bağlantı "
       u"yazdığın gibi "
       u"saklanır."},
      {"storage_not_saved_full",
       u"Bu değişiklik kaydedilmedi: disk dolu. Biraz yer açıp yeniden dene."},
      {"prefs_reset",
       u"Orvane'in ayar dosyası bozulmuştu ve sağlam bir kopyası kalmamıştı: playlistlerin ve "
       u"ayarların sıfırdan "
       u"başlıyor. Bozuk dosya {file} olarak saklandı."},
      {"boot_failed_full", u"Disk dolu. Biraz yer açıp yeniden dene."},
      {"continue_from_here", u"Kaldığın yerden devam et"},
      {"epg_enabled_hint", u"Şimdi ve sonra yayında olanı göster"},
      {"resume_playback", u"Kaldığın yerden devam et"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(soundsFamiliar(QString::fromUtf16(c.text), QLatin1String(c.key)))
        << c.key << ": " << QString::fromUtf16(c.text).toStdString();
}

// A count's forms: German and Arabic have a text of their own for every form English has, since
// the English one would fill in for it.
TEST(TranslationKeys, EveryCountHasItsFormsInEachLanguage) {
  const TranslationTable english = packagedTable("en");
  const TranslationTable german = packagedTable("de");
  const TranslationTable arabic = packagedTable("ar");
  int forms = 0;
  for (auto it = english.cbegin(); it != english.cend(); ++it) {
    if (!it.key().endsWith(QLatin1String("_one"))) continue;
    const QString key = it.key().chopped(4);
    ASSERT_TRUE(english.contains(key)) << key.toStdString();
    EXPECT_TRUE(german.contains(it.key())) << it.key().toStdString();
    EXPECT_TRUE(arabic.contains(it.key())) << it.key().toStdString();
    ++forms;
  }
  EXPECT_GE(forms, 5);
}

// The Arabic texts that hold a number write it in the Arabic-Indic digits the app writes every
// other number in; only addresses, names of formats and the product keep Latin characters.
TEST(TranslationKeys, ArabicWritesItsOwnDigits) {
  const TranslationTable arabic = packagedTable("ar");
  ASSERT_FALSE(arabic.isEmpty());
  static const QRegularExpression addresses(QStringLiteral("(https?://\\S*|\\S+\\.php\\S*|\\S+:\\d+\\S*)"));
  static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
  for (auto it = arabic.cbegin(); it != arabic.cend(); ++it) {
    QString text = it.value();
    text.remove(addresses);
    text.remove(QStringLiteral("M3U"));
    EXPECT_FALSE(latinDigit.match(text).hasMatch())
        << it.key().toStdString() << ": " << it.value().toStdString();
  }
}

}  // namespace
