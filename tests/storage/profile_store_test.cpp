#include "storage/profile_store.h"

#include <QFile>

#include "app_storage_fixture.h"
#include "core/errors/parse_exception.h"
#include "storage/app_storage.h"
#include "storage/settings_store.h"
#include "core/utils/parental_pin_record.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using orvane::testing::parseJson;
using testkit::runTask;

namespace {

const QString kKeyEntry = QString::fromLatin1(ProfileStore::kSecretsKeyEntry);

PlaylistProfile xtreamProfile(const QString& id, std::optional<QString> password) {
  PlaylistProfile p;
  p.id = id;
  p.name = QStringLiteral("Panel ") + id;
  p.type = PlaylistType::xtream;
  p.host = QStringLiteral("http://panel.example:8080");
  p.username = QStringLiteral("user") + id;
  p.password = std::move(password);
  return p;
}

PlaylistProfile m3uProfile(const QString& id, const QString& url) {
  PlaylistProfile p;
  p.id = id;
  p.name = QStringLiteral("List ") + id;
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = url;
  p.password = QString();
  return p;
}

}  // namespace

// ---- vault and its key

TEST_F(AppStorageTest, EmptySecretStoreGetsANewKeyAndTheVaultPersists) {
  AppStorage& storage = start();
  const QString entry = secrets_->entries().value(kKeyEntry);
  EXPECT_EQ(entry.size(), 44);
  EXPECT_EQ(QByteArray::fromBase64(entry.toLatin1()).size(), 32);
  EXPECT_TRUE(storage.profiles().secretsPersistent());

  runTask(storage.profiles().setParentalPin(QStringLiteral("2468")));
  AppStorage& again = restart();
  EXPECT_EQ(secrets_->entries().value(kKeyEntry), entry);  // the key is kept, not replaced
  EXPECT_TRUE(runTask(again.profiles().parentalPinMatches(QStringLiteral("2468"))));
}

TEST_F(AppStorageTest, WithoutAUsableKeyTheVaultLivesInMemoryAndDiskIsUntouched) {
  start();
  runTask(storage_->profiles().setParentalPin(QStringLiteral("1111")));
  const QString goodKey = secrets_->entries().value(kKeyEntry);

  struct Case {
    const char* name;
    std::function<void(MemorySecretStore&)> spoil;
  };
  const Case cases[] = {
      {"entry of 16 bytes",
       [](MemorySecretStore& s) {
         s.setEntry(kKeyEntry, QString::fromLatin1(QByteArray(16, 'k').toBase64()));
       }},
      {"entry not Base64",
       [](MemorySecretStore& s) { s.setEntry(kKeyEntry, QStringLiteral("*")); }},
      {"store unreadable", [](MemorySecretStore& s) { s.setReadFails(true); }},
  };
  QString lastPin = QStringLiteral("1111");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    secrets_ = std::make_shared<MemorySecretStore>();
    secrets_->setEntry(kKeyEntry, goodKey);
    c.spoil(*secrets_);
    const QString before = secrets_->entries().value(kKeyEntry);
    AppStorage& storage = restart();
    EXPECT_FALSE(storage.profiles().secretsPersistent());
    EXPECT_EQ(secrets_->entries().value(kKeyEntry), before);  // a bad entry is not replaced
    // The PIN's record outlives the vault: the PIN set last is still the one asked.
    EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(lastPin)));
    lastPin = QStringLiteral("9999");
    runTask(storage.profiles().setParentalPin(lastPin));
    EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(lastPin)));
  }

  // Back with the right key: the vault on disk still holds the first PIN's record untouched,
  // and the PIN set last is the one that counts.
  secrets_ = std::make_shared<MemorySecretStore>();
  secrets_->setEntry(kKeyEntry, goodKey);
  AppStorage& storage = restart();
  EXPECT_TRUE(storage.profiles().secretsPersistent());
  const std::optional<BoxValue> inVault =
      BoxStore::instance().box(QStringLiteral("secrets_vault"))->get(QStringLiteral("parental_pin"));
  ASSERT_TRUE(inVault && inVault->is_string());
  EXPECT_TRUE(parentalPinRecordMatches(QString::fromStdString(std::string(inVault->get_string())),
                                       QStringLiteral("1111")));
  EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("9999"))));
  EXPECT_FALSE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("1111"))));
}

TEST_F(AppStorageTest, WithoutASecretStoreTheLocksAskForTheirPinAfterARestart) {
  secrets_->setReadFails(true);
  AppStorage& storage = start();
  ASSERT_FALSE(storage.profiles().secretsPersistent());
  runTask(storage.settings().writeSetting(settings::lockAdult, true));
  runTask(storage.profiles().setParentalPin(QStringLiteral(" 2580 ")));
  const QString record = runTask(storage.profiles().parentalPin()).value();

  AppStorage& again = restart();  // new storage objects over the same files
  EXPECT_TRUE(again.settings().setting(settings::lockAdult));
  EXPECT_TRUE(runTask(again.profiles().hasParentalPin()));
  EXPECT_EQ(runTask(again.profiles().parentalPin()), record);
  EXPECT_TRUE(runTask(again.profiles().parentalPinMatches(QStringLiteral("2580"))));
  EXPECT_FALSE(runTask(again.profiles().parentalPinMatches(QStringLiteral("0000"))));
  // A salted record, never the PIN itself.
  EXPECT_TRUE(record.startsWith(QLatin1String("v1:")));
  EXPECT_FALSE(filesOnDisk().contains("2580"));

  // Removing the PIN removes its record too.
  runTask(again.profiles().setParentalPin(std::nullopt));
  EXPECT_FALSE(runTask(restart().profiles().hasParentalPin()));
}

TEST_F(AppStorageTest, KeyThatCannotBeWrittenLeavesAMemoryVault) {
  secrets_->setWriteFails(true);
  AppStorage& storage = start();
  EXPECT_FALSE(storage.profiles().secretsPersistent());
  EXPECT_TRUE(secrets_->entries().isEmpty());
  EXPECT_FALSE(prefs_->containsKey(QStringLiteral("secrets_migrated_v1")));
}

TEST_F(AppStorageTest, PlainVaultIsSealedAtStartWithEntriesIntact) {
  const QString password = QStringLiteral("pa55-in-the-clear");
  withBoxStore([&](BoxStore& store) {
    auto vault = runTask(store.openBox(QStringLiteral("secrets_vault")));
    runTask(
        vault->put(QStringLiteral("playlist_pwd_a"), boost::json::string(password.toStdString())));
    runTask(vault->put(QStringLiteral("parental_pin"), boost::json::string("4321")));
  });
  ASSERT_TRUE(filesOnDisk().contains(password.toUtf8()));

  AppStorage& storage = start();
  EXPECT_TRUE(BoxStore::instance().box(QStringLiteral("secrets_vault"))->isEncrypted());
  EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("4321"))));
  runTask(BoxStore::instance().box(QStringLiteral("secrets_vault"))->flush());

  AppStorage& again = restart();
  EXPECT_EQ(BoxStore::instance()
                .box(QStringLiteral("secrets_vault"))
                ->get(QStringLiteral("playlist_pwd_a")),
            boost::json::value(password.toStdString()));
  EXPECT_TRUE(runTask(again.profiles().hasParentalPin()));
  EXPECT_FALSE(filesOnDisk().contains(password.toUtf8()));
}

TEST_F(AppStorageTest, VaultSealedUnderAnotherKeyStartsAfreshEmpty) {
  withBoxStore([](BoxStore& store) {
    auto vault =
        runTask(store.openBox(QStringLiteral("secrets_vault"), BoxCipher(QByteArray(32, 'z'))));
    runTask(vault->put(QStringLiteral("parental_pin"), boost::json::string("1234")));
  });
  AppStorage& storage = start();
  EXPECT_TRUE(storage.profiles().secretsPersistent());
  EXPECT_FALSE(runTask(storage.profiles().hasParentalPin()));
  runTask(storage.profiles().setParentalPin(QStringLiteral("5555")));
  EXPECT_TRUE(runTask(restart().profiles().parentalPinMatches(QStringLiteral("5555"))));
}

// ---- migration of older secrets

TEST_F(AppStorageTest, MigrationMovesOlderSecretsIntoTheVaultOnce) {
  runTask(prefs_->setString(QStringLiteral("parental_pin_local"), QStringLiteral("0000")));
  runTask(prefs_->setString(
      QStringLiteral("playlists_local"),
      QStringLiteral(
          R"([{"id":"a","name":"A","type":"xtream","host":"h","username":"u","password":"secretA"},
          7, "junk",
          {"id":5,"name":"numeric id","password":"lost"},
          {"id":"b","name":"B","type":"m3uUrl","password":"",
           "m3uUrl":"http://h/get.php?username=u&password=secretB&type=m3u"}])")));

  AppStorage& storage = start();
  EXPECT_EQ(prefs_->getBool(QStringLiteral("secrets_migrated_v1")), true);
  EXPECT_FALSE(prefs_->containsKey(QStringLiteral("parental_pin_local")));
  const QString local = prefs_->getString(QStringLiteral("playlists_local")).value();
  EXPECT_FALSE(local.contains(QStringLiteral("secret"))) << local.toStdString();
  EXPECT_FALSE(local.contains(QStringLiteral("lost")));
  const auto array = parseJson(local).as_array();
  ASSERT_EQ(array.size(), 5u);  // every element kept, in order
  EXPECT_EQ(array[1], boost::json::value(7));

  const QList<PlaylistProfile> profiles = runTask(storage.profiles().loadPlaylists());
  ASSERT_EQ(profiles.size(), 2);
  EXPECT_EQ(profiles[0].password, QStringLiteral("secretA"));
  EXPECT_EQ(profiles[1].m3uUrl,
            QStringLiteral("http://h/get.php?username=u&password=secretB&type=m3u"));
  EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("0000"))));

  // The flag stays: a plain PIN put back in the older preference is not migrated again.
  runTask(prefs_->setString(QStringLiteral("parental_pin_local"), QStringLiteral("7777")));
  restart();
  EXPECT_EQ(prefs_->getString(QStringLiteral("parental_pin_local")), QStringLiteral("7777"));
}

TEST_F(AppStorageTest, UnreadableProfileListDoesNotStopTheStart) {
  runTask(prefs_->setString(QStringLiteral("playlists_local"), QStringLiteral("{not a list")));
  AppStorage& storage = start();
  EXPECT_EQ(prefs_->getBool(QStringLiteral("secrets_migrated_v1")), true);
  EXPECT_THROW(runTask(storage.profiles().loadPlaylists()), ParseException);
}

// ---- profiles

TEST_F(AppStorageTest, SavedProfilesKeepPasswordsAndCredentialUrlsOnlyInTheVault) {
  AppStorage& storage = start();
  PlaylistProfile xtream = xtreamProfile(QStringLiteral("x1"), QStringLiteral("p@ss&word=1"));
  xtream.m3uUrl = QStringLiteral(
      "http://panel.example:8080/"
      "get.php?username=userx1&password=p%40ss%26word%3D1&type=m3u_plus&output=ts");
  const PlaylistProfile noPassword = xtreamProfile(QStringLiteral("x2"), QString());
  const PlaylistProfile m3u =
      m3uProfile(QStringLiteral("m1"), QStringLiteral("http://lists.example/tv.m3u"));
  PlaylistProfile userInfo = m3uProfile(
      QStringLiteral("m2"), QStringLiteral("http://bob:hunter2@lists.example/x.m3u?a=1"));
  runTask(storage.profiles().savePlaylists({xtream, noPassword, m3u, userInfo}));

  const QString local = prefs_->getString(QStringLiteral("playlists_local")).value();
  const boost::json::value saved = parseJson(local);
  for (const auto& element : saved.as_array()) {
    EXPECT_TRUE(element.as_object().at("password").is_null());
  }
  for (const char* leak : {"p@ss", "p%40ss", "hunter2"}) {
    EXPECT_FALSE(local.contains(QLatin1String(leak))) << leak;
  }
  // The list keeps the rest of the address, the password's value emptied.
  EXPECT_TRUE(local.contains(QLatin1String("username=userx1&password=&type=m3u_plus&output=ts")));
  EXPECT_TRUE(local.contains(QLatin1String("http://bob@lists.example/x.m3u?a=1")));
  EXPECT_TRUE(local.contains(QLatin1String("http://lists.example/tv.m3u")));

  auto vault = BoxStore::instance().box(QStringLiteral("secrets_vault"));
  EXPECT_TRUE(vault->containsKey(QStringLiteral("playlist_pwd_x1")));
  EXPECT_FALSE(vault->containsKey(QStringLiteral("playlist_pwd_x2")));
  EXPECT_FALSE(vault->containsKey(QStringLiteral("playlist_m3u_m1")));

  const auto expectAllBack = [&](AppStorage& s) {
    const QList<PlaylistProfile> loaded = runTask(s.profiles().loadPlaylists());
    ASSERT_EQ(loaded.size(), 4);
    EXPECT_EQ(loaded[0], xtream);
    EXPECT_EQ(loaded[0].password, xtream.password);
    EXPECT_EQ(loaded[0].m3uUrl, xtream.m3uUrl);
    EXPECT_EQ(loaded[1].password, std::nullopt);
    EXPECT_EQ(loaded[2].m3uUrl, m3u.m3uUrl);
    EXPECT_EQ(loaded[3].m3uUrl, userInfo.m3uUrl);
  };
  expectAllBack(storage);
  expectAllBack(restart());
  EXPECT_FALSE(filesOnDisk().contains("p@ss&word=1"));

  // Saving without a profile drops its secrets; clearing a password drops its entry.
  xtream.password = QString();
  xtream.m3uUrl.reset();
  runTask(storage_->profiles().savePlaylists({xtream, m3u}));
  vault = BoxStore::instance().box(QStringLiteral("secrets_vault"));
  EXPECT_EQ(vault->keys().filter(QStringLiteral("playlist_")), QStringList());
}

TEST_F(AppStorageTest, LoadPlaylistsSkipsUnusableElementsAndReadsTheOlderUrlForm) {
  runTask(prefs_->setBool(QStringLiteral("secrets_migrated_v1"), true));
  runTask(prefs_->setString(
      QStringLiteral("playlists_local"),
      QStringLiteral(R"([{"name":"no id"},{"id":"","name":"empty id"},{"id":"bad","name":3},
          "x",{"id":"ok","name":"Old","type":"m3uUrl","password":null,
          "m3uUrl":"http://h/get.php?username=u&password=p"}])")));
  AppStorage& storage = start();
  const QList<PlaylistProfile> profiles = runTask(storage.profiles().loadPlaylists());
  ASSERT_EQ(profiles.size(), 1);
  EXPECT_EQ(profiles[0].id, QStringLiteral("ok"));
  EXPECT_EQ(profiles[0].m3uUrl, QStringLiteral("http://h/get.php?username=u&password=p"));

  runTask(prefs_->remove(QStringLiteral("playlists_local")));
  EXPECT_TRUE(runTask(storage.profiles().loadPlaylists()).isEmpty());
  runTask(prefs_->setString(QStringLiteral("playlists_local"), QString()));
  EXPECT_TRUE(runTask(storage.profiles().loadPlaylists()).isEmpty());
}

TEST_F(AppStorageTest, ActivePlaylistRules) {
  AppStorage& storage = start();
  runTask(storage.profiles().savePlaylists(
      {xtreamProfile(QStringLiteral("a"), {}), xtreamProfile(QStringLiteral("b"), {})}));
  EXPECT_EQ(runTask(storage.profiles().getActivePlaylist()), std::nullopt);
  runTask(storage.profiles().setActivePlaylistId(QStringLiteral("b")));
  EXPECT_EQ(storage.profiles().activePlaylistId(), QStringLiteral("b"));
  EXPECT_EQ(runTask(storage.profiles().getActivePlaylist())->id, QStringLiteral("b"));
  runTask(storage.profiles().setActivePlaylistId(QStringLiteral("gone")));
  EXPECT_EQ(runTask(storage.profiles().getActivePlaylist())->id, QStringLiteral("a"));
  runTask(storage.profiles().savePlaylists({}));
  EXPECT_EQ(runTask(storage.profiles().getActivePlaylist()), std::nullopt);
  runTask(storage.profiles().setActivePlaylistId(std::nullopt));
  EXPECT_FALSE(prefs_->containsKey(QStringLiteral("active_playlist_id")));
}

TEST_F(AppStorageTest, TombstonesKeepInsertionOrderAndVanishWhenEmpty) {
  AppStorage& storage = start();
  const PlaylistProfile a = xtreamProfile(QStringLiteral("a"), {});
  const PlaylistProfile b = m3uProfile(QStringLiteral("b"), QStringLiteral("http://L/1.m3u"));
  runTask(storage.profiles().rememberDeletedPlaylist(b));
  runTask(storage.profiles().rememberDeletedPlaylist(a));
  runTask(storage.profiles().rememberDeletedPlaylist(b));
  runTask(storage.profiles().rememberDeletedPlaylist(
      m3uProfile(QStringLiteral("c"), QString())));  // no key
  EXPECT_EQ(
      parseJson(prefs_->getString(QStringLiteral("playlist_tombstones_v1")).value()),
      parseJson(QStringLiteral(R"(["m3u|http://l/1.m3u","xtream|panel.example:8080|usera"])")));
  EXPECT_EQ(runTask(storage.profiles().playlistTombstones()),
            QSet<QString>({QStringLiteral("m3u|http://l/1.m3u"),
                           QStringLiteral("xtream|panel.example:8080|usera")}));

  runTask(storage.profiles().forgetDeletedPlaylist(b));
  runTask(storage.profiles().forgetDeletedPlaylist(a));
  EXPECT_FALSE(prefs_->containsKey(QStringLiteral("playlist_tombstones_v1")));

  for (const char* stored : {"not json", "{\"a\":1}", "", "[\"\", 5, \"k\"]"}) {
    runTask(
        prefs_->setString(QStringLiteral("playlist_tombstones_v1"), QString::fromLatin1(stored)));
    const QSet<QString> expected = QString::fromLatin1(stored).startsWith(u'[')
                                       ? QSet<QString>({QStringLiteral("5"), QStringLiteral("k")})
                                       : QSet<QString>();
    EXPECT_EQ(runTask(storage.profiles().playlistTombstones()), expected) << stored;
  }
}

TEST_F(AppStorageTest, ATombstoneNeverKeepsThePasswordOfItsAddress) {
  const QString withPassword =
      QStringLiteral("http://L/get.php?username=u&password=Tomb7&type=m3u");
  const PlaylistProfile deleted = m3uProfile(QStringLiteral("d"), withPassword);
  const QString key = *deleted.sourceKey();
  const QString plainList = QStringLiteral("http://l/plain.m3u");
  const auto storedText = [&] {
    return prefs_->getString(QStringLiteral("playlist_tombstones_v1")).value_or(QString());
  };
  // The boxes, the preferences and the last good copy kept beside them.
  const auto keptAnywhere = [&](const char* secret) {
    QFile copy(prefsFile() + QStringLiteral(".bak"));
    const QByteArray copied = copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    return filesOnDisk().contains(secret) || copied.contains(secret);
  };

  // An older version stored the key as it is: the start rewrites it, the plain one stays.
  runTask(prefs_->setString(QStringLiteral("playlist_tombstones_v1"),
                            QStringLiteral(R"(["m3u|%1","%2"])").arg(plainList, key)));
  AppStorage& storage = start();
  EXPECT_FALSE(storedText().contains(QStringLiteral("tomb7"))) << storedText().toStdString();
  EXPECT_FALSE(keptAnywhere("tomb7"));
  const QSet<QString> tombstones = runTask(storage.profiles().playlistTombstones());
  EXPECT_EQ(tombstones,
            QSet<QString>({QStringLiteral("m3u|") + plainList, ProfileStore::tombstoneOf(key)}));
  EXPECT_TRUE(ProfileStore::isTombstoned(key, tombstones));
  EXPECT_FALSE(ProfileStore::isTombstoned(
      *m3uProfile(QStringLiteral("o"), QStringLiteral("http://L/get.php?username=u&password=x"))
           .sourceKey(),
      tombstones));

  // Deleted and added again: the hashed key goes as the plain one would.
  runTask(storage.profiles().forgetDeletedPlaylist(deleted));
  EXPECT_FALSE(ProfileStore::isTombstoned(key, runTask(storage.profiles().playlistTombstones())));
  runTask(storage.profiles().rememberDeletedPlaylist(deleted));
  runTask(storage.profiles().rememberDeletedPlaylist(deleted));
  EXPECT_EQ(runTask(storage.profiles().playlistTombstones()).size(), 2);
  EXPECT_FALSE(keptAnywhere("tomb7"));
}

// ---- parental PIN

TEST_F(AppStorageTest, PinIsStoredAsASaltedRecordAndRemovedWithTheOlderPreference) {
  AppStorage& storage = start();
  EXPECT_FALSE(runTask(storage.profiles().hasParentalPin()));
  EXPECT_FALSE(runTask(storage.profiles().parentalPinMatches(QString())));
  runTask(storage.profiles().setParentalPin(QStringLiteral("1357")));
  const QString record = runTask(storage.profiles().parentalPin()).value();
  EXPECT_TRUE(record.startsWith(QStringLiteral("v1:")));
  EXPECT_EQ(record.size(), 100);
  EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(QStringLiteral(" 1357 "))));
  EXPECT_FALSE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("1358"))));

  runTask(prefs_->setString(QStringLiteral("parental_pin_local"), QStringLiteral("2222")));
  for (const std::optional<QString>& removal :
       {std::optional<QString>(), std::optional<QString>(QString())}) {
    runTask(storage.profiles().setParentalPin(QStringLiteral("1357")));
    runTask(storage.profiles().setParentalPin(removal));
    EXPECT_FALSE(runTask(storage.profiles().hasParentalPin()));
    EXPECT_FALSE(prefs_->containsKey(QStringLiteral("parental_pin_local")));
  }
}

TEST_F(AppStorageTest, OlderPlainPinStillCountsAndIsStoredHashedAfterAMatch) {
  // A run with a key: the migration moved the older PIN into the vault unchanged.
  runTask(prefs_->setString(QStringLiteral("parental_pin_local"), QStringLiteral("8642")));
  AppStorage& storage = start();
  // Hashed at start: its record goes beside the preferences, where no plain PIN may stay.
  const QString record = runTask(storage.profiles().parentalPin()).value();
  EXPECT_TRUE(isParentalPinRecord(record));
  EXPECT_TRUE(parentalPinRecordMatches(record, QStringLiteral("8642")));
  EXPECT_FALSE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("8641"))));
  EXPECT_EQ(runTask(storage.profiles().parentalPin()), record);
  EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("8642"))));
  EXPECT_TRUE(runTask(storage.profiles().parentalPin())->startsWith(QStringLiteral("v1:")));
  EXPECT_TRUE(runTask(restart().profiles().parentalPinMatches(QStringLiteral("8642"))));
}

TEST_F(AppStorageTest, PinAnOlderVersionKeptInTheVaultOnlyIsAskedInARunWithoutTheStore) {
  struct Case {
    const char* name;
    std::function<QString()> stored;  // what the older version left in the vault
  };
  const Case cases[] = {
      {"salted record", [] { return hashParentalPin(QStringLiteral("4321")); }},
      {"plain PIN", [] { return QStringLiteral("4321"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(prefsFile());
    QFile::remove(prefsFile() + QStringLiteral(".bak"));
    secrets_ = std::make_shared<MemorySecretStore>();
    AppStorage& older = restart();
    ASSERT_TRUE(older.profiles().secretsPersistent());
    runTask(older.settings().writeSetting(settings::lockAdult, true));
    runTask(BoxStore::instance()
                .box(QStringLiteral("secrets_vault"))
                ->put(QStringLiteral("parental_pin"), boost::json::string(c.stored().toStdString())));
    ASSERT_FALSE(prefs_->containsKey(QStringLiteral("parental_pin_record_v1")));

    restart();  // this version, with the store: brings the PIN up to date
    const std::optional<QString> copied = prefs_->getString(QStringLiteral("parental_pin_record_v1"));
    ASSERT_TRUE(copied.has_value());
    EXPECT_TRUE(isParentalPinRecord(*copied));

    secrets_->setReadFails(true);
    AppStorage& bare = restart();
    ASSERT_FALSE(bare.profiles().secretsPersistent());
    EXPECT_TRUE(bare.settings().setting(settings::lockAdult));
    EXPECT_TRUE(runTask(bare.profiles().hasParentalPin()));  // asked, not set afresh
    EXPECT_FALSE(runTask(bare.profiles().parentalPinMatches(QStringLiteral("0000"))));
    EXPECT_TRUE(runTask(bare.profiles().parentalPinMatches(QStringLiteral("4321"))));
    EXPECT_FALSE(filesOnDisk().contains("4321"));
  }
}

TEST_F(AppStorageTest, WithoutAKeyTheOlderPreferencePinStillCounts) {
  secrets_->setReadFails(true);
  runTask(prefs_->setString(QStringLiteral("parental_pin_local"), QStringLiteral("1212")));
  AppStorage& storage = start();
  EXPECT_TRUE(runTask(storage.profiles().hasParentalPin()));
  EXPECT_TRUE(runTask(storage.profiles().parentalPinMatches(QStringLiteral("1212"))));
  // The plain PIN gives way to its salted record, which outlives the run without a vault.
  EXPECT_FALSE(prefs_->containsKey(QStringLiteral("parental_pin_local")));
  EXPECT_TRUE(runTask(restart().profiles().parentalPinMatches(QStringLiteral("1212"))));
  EXPECT_FALSE(filesOnDisk().contains("1212"));
  runTask(storage_->profiles().setParentalPin(QString()));
  EXPECT_FALSE(runTask(storage_->profiles().hasParentalPin()));
  EXPECT_FALSE(prefs_->containsKey(QStringLiteral("parental_pin_local")));
}

TEST_F(AppStorageTest, OverlappingPlaylistSavesLandInOrderAndKeepTheNewerSecrets) {
  AppStorage& storage = start();
  const PlaylistProfile a = xtreamProfile(QStringLiteral("a"), QStringLiteral("pa"));
  const PlaylistProfile b = xtreamProfile(QStringLiteral("b"), QStringLiteral("pb"));
  // Both saves start before either finishes; the second (newer) list must be what stays.
  auto older = storage.profiles().savePlaylists({a});
  auto newer = storage.profiles().savePlaylists({a, b});
  runTask(std::move(older));
  runTask(std::move(newer));
  const QList<PlaylistProfile> loaded = runTask(storage.profiles().loadPlaylists());
  ASSERT_EQ(loaded.size(), 2);
  EXPECT_EQ(loaded[1].id, QStringLiteral("b"));
  EXPECT_EQ(loaded[1].password, QStringLiteral("pb"));
}

TEST_F(AppStorageTest, PasswordsOfARunWithoutAPersistentVaultAreNotKept) {
  const QString first = QStringLiteral("http://lists.example/get.php?username=u&password=pw-one");
  const QString second = QStringLiteral("http://lists.example/get.php?username=u&password=pw-two");
  const QString withheld = QStringLiteral("http://lists.example/get.php?username=u&password=");
  const QString plain = QStringLiteral("http://lists.example/tv.m3u");
  const auto storedUrl = [&](AppStorage& s) {
    const QList<PlaylistProfile> loaded = runTask(s.profiles().loadPlaylists());
    return loaded.size() == 1 ? loaded[0].m3uUrl : std::nullopt;
  };
  const auto local = [&] { return prefs_->getString(QStringLiteral("playlists_local")).value(); };

  // No usable key: this run has the password, the disk never does, the next run asks again.
  secrets_->setWriteFails(true);
  AppStorage& memoryRun = start();
  ASSERT_FALSE(memoryRun.profiles().secretsPersistent());
  runTask(memoryRun.profiles().savePlaylists({m3uProfile(QStringLiteral("m"), first)}));
  EXPECT_EQ(storedUrl(memoryRun), first);
  EXPECT_FALSE(local().contains(QStringLiteral("pw-one")));
  EXPECT_EQ(storedUrl(restart()), withheld);
  EXPECT_TRUE(ProfileStore::lacksPassword(m3uProfile(QStringLiteral("m"), withheld)));

  // With a persistent vault the password given again is kept from then on.
  secrets_->setWriteFails(false);
  AppStorage& sealed = restart();
  ASSERT_TRUE(sealed.profiles().secretsPersistent());
  EXPECT_EQ(storedUrl(sealed), withheld);
  runTask(sealed.profiles().savePlaylists({m3uProfile(QStringLiteral("m"), second)}));
  EXPECT_EQ(storedUrl(restart()), second);
  EXPECT_FALSE(local().contains(QStringLiteral("pw-two")));

  // A run without the vault that changes the address to one without a password wins over the
  // vault's copy.
  secrets_->setReadFails(true);
  runTask(restart().profiles().savePlaylists({m3uProfile(QStringLiteral("m"), plain)}));
  secrets_->setReadFails(false);
  EXPECT_EQ(storedUrl(restart()), plain);
}

TEST_F(AppStorageTest, APanelAccountInALinksPathIsKeptLikeAnyOtherPassword) {
  const struct {
    const char* link;
    const char* withheld;
  } cases[] = {
      {"http://lists.example:8080/live/u/pw-path/list.m3u8",
       "http://lists.example:8080/live/u//list.m3u8"},
      {"http://lists.example/u/pw-path/1234", "http://lists.example/u//1234"},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const QString link = QString::fromLatin1(c.link);
    const QString withheld = QString::fromLatin1(c.withheld);
    const PlaylistProfile profile = m3uProfile(QStringLiteral("m"), link);
    EXPECT_TRUE(ProfileStore::carriesPassword(link));
    EXPECT_EQ(ProfileStore::withheldPassword(link), withheld);
    EXPECT_FALSE(ProfileStore::tombstoneOf(*profile.sourceKey()).contains(QLatin1String("pw-path")));
    const auto storedUrl = [&](AppStorage& s) {
      const QList<PlaylistProfile> loaded = runTask(s.profiles().loadPlaylists());
      return loaded.size() == 1 ? loaded[0].m3uUrl : std::nullopt;
    };

    // Without a vault that outlives the run: never on disk, asked for again next time.
    secrets_->setReadFails(true);
    AppStorage& memoryRun = restart();
    runTask(memoryRun.profiles().savePlaylists({profile}));
    EXPECT_EQ(storedUrl(memoryRun), link);
    EXPECT_FALSE(filesOnDisk().contains("pw-path"));
    EXPECT_EQ(storedUrl(restart()), withheld);
    EXPECT_TRUE(ProfileStore::lacksPassword(m3uProfile(QStringLiteral("m"), withheld)));
    EXPECT_FALSE(ProfileStore::lacksPassword(profile));

    // With one, the list keeps the link without it and the vault the whole link.
    secrets_->setReadFails(false);
    runTask(restart().profiles().savePlaylists({profile}));
    EXPECT_EQ(storedUrl(restart()), link);
    EXPECT_FALSE(filesOnDisk().contains("pw-path"));
  }
}
