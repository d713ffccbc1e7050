/*
 * Exercises BoxStore, the process-wide registry of named boxes kept in one SQLite file per folder,
 * and BoxCipher, which seals values for encrypted boxes. The fixture points the store at a fresh
 * temp folder and closes everything afterwards; reopenStore stands in for a new process, so most
 * tests write, reopen and check what came back from disk. Boxes open in a plain form, whose get
 * answers at once, or a lazy form, whose get returns a task, and a name open in one form refuses
 * the other.
 */
#include "storage/box_store.h"

#include <QFile>

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "storage/box_exception.h"
#include "run_task.h"
#include "temp_dir.h"

using namespace orvane;
using testkit::runTask;

namespace {

class BoxStoreTest : public testkit::TempDirTest {
 protected:
  // initFolder must run before any openBox; every test starts on an empty folder.
  void SetUp() override { runTask(store().initFolder(tempPath())); }
  void TearDown() override { runTask(store().closeAll()); }

  static BoxStore& store() { return BoxStore::instance(); }

  // Closes everything and opens the same folder again, as a new process would.
  void reopenStore() {
    // Closing first makes the next openBox read from disk instead of handing back the cached
    // instance.
    runTask(store().closeAll());
    runTask(store().initFolder(tempPath()));
  }

  // Reads the main file and its write-ahead log, skipping whichever does not exist, since recent
  // writes may still sit only in the log.
  QByteArray databaseBytes() const {
    QByteArray all;
    for (const char* suffix : {"", "-wal"}) {
      QFile f(tempPath(QString::fromLatin1(BoxStore::kFileName) + QLatin1String(suffix)));
      if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
  }

  // Keys are 32 bytes; the fill byte only tells two keys apart, as 'k' and 'x' below.
  static BoxCipher cipher(char fill) { return BoxCipher(QByteArray(32, fill)); }
};

// 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so an equal read-back shows
// the number kept as a 64-bit integer.
BoxValue sampleValue(int i) {
  return boost::json::parse(R"({"id":"live_)" + std::to_string(i) +
                            R"(","n":[1,2.5,true,null,"ş"],"big":9007199254740993})");
}

}  // namespace

TEST_F(BoxStoreTest, EveryValueFormReadsBackAfterReopen) {
  // Includes strings that look like JSON: "[1,2,3]" must come back as a string, not an array.
  const std::vector<BoxEntry> forms = {
      {QStringLiteral("text"), boost::json::string("ümlaut \"quoted\" {not json")},
      {QStringLiteral("empty"), boost::json::string()},
      {QStringLiteral("int"), std::int64_t(-42)},
      {QStringLiteral("double"), 1.5},
      {QStringLiteral("bool"), false},
      {QStringLiteral("list"), boost::json::array{"a", 1, true}},
      {QStringLiteral("map"), sampleValue(7)},
      {QStringLiteral("json-looking text"), boost::json::string("[1,2,3]")},
  };
  auto plain = runTask(store().openBox(QStringLiteral("plain")));
  auto lazy = runTask(store().openLazyBox(QStringLiteral("lazy")));
  runTask(plain->putAll(forms));
  runTask(lazy->putAll(forms));

  reopenStore();
  plain = runTask(store().openBox(QStringLiteral("plain")));
  lazy = runTask(store().openLazyBox(QStringLiteral("lazy")));
  EXPECT_EQ(plain->size(), qsizetype(forms.size()));
  EXPECT_EQ(lazy->size(), qsizetype(forms.size()));
  for (const auto& [key, value] : forms) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_EQ(plain->get(key), value);
    EXPECT_EQ(runTask(lazy->get(key)), value);
  }
  // A missing key yields nullopt rather than throwing.
  EXPECT_EQ(runTask(lazy->get(QStringLiteral("missing"))), std::nullopt);
}

TEST_F(BoxStoreTest, ChangesKeepTheirOrderAndSurviveReopen) {
  auto box = runTask(store().openBox(QStringLiteral("favorites")));
  runTask(box->put(QStringLiteral("a"), 1));
  runTask(box->put(QStringLiteral("b"), 2));
  runTask(box->put(QStringLiteral("c"), 3));
  // Not awaited one by one: they still land in the order asked.
  auto first = box->put(QStringLiteral("a"), 10);
  auto second = box->remove(QStringLiteral("b"));
  auto third = box->put(QStringLiteral("a"), 11);
  runTask(std::move(first));
  runTask(std::move(second));
  runTask(std::move(third));
  // A key that is not in the box ("nope") is not an error.
  runTask(box->removeAll({QStringLiteral("c"), QStringLiteral("nope")}));
  runTask(box->put(QStringLiteral("d"), 4));

  reopenStore();
  box = runTask(store().openBox(QStringLiteral("favorites")));
  // Trace: a,b,c; then a=10, b gone, a=11; c removed, d added, leaving {a:11, d:4}, hence size 2.
  EXPECT_EQ(box->get(QStringLiteral("a")), BoxValue(11));
  EXPECT_FALSE(box->containsKey(QStringLiteral("b")));
  EXPECT_FALSE(box->containsKey(QStringLiteral("c")));
  EXPECT_EQ(box->size(), 2);

  runTask(box->clear());
  runTask(box->flush());
  runTask(box->compact());
  reopenStore();
  EXPECT_EQ(runTask(store().openBox(QStringLiteral("favorites")))->size(), 0);
}

TEST_F(BoxStoreTest, RegistryYieldsOpenBoxesAndRefusesTheOtherForm) {
  auto plain = runTask(store().openBox(QStringLiteral("catalog_cache")));
  EXPECT_EQ(runTask(store().openBox(QStringLiteral("catalog_cache"))), plain);
  EXPECT_TRUE(store().isBoxOpen(QStringLiteral("catalog_cache")));
  EXPECT_EQ(store().box(QStringLiteral("catalog_cache")), plain);
  // Open in the plain form, so both lazy lookups throw.
  EXPECT_THROW(store().lazyBox(QStringLiteral("catalog_cache")), BoxException);
  EXPECT_THROW(runTask(store().openLazyBox(QStringLiteral("catalog_cache"))), BoxException);

  runTask(plain->put(QStringLiteral("snapshot"), boost::json::string("x")));
  // Closing the box itself removes it from the registry, and its handle no longer reads.
  plain->close();
  EXPECT_FALSE(store().isBoxOpen(QStringLiteral("catalog_cache")));
  EXPECT_THROW(plain->get(QStringLiteral("snapshot")), BoxException);

  // With the plain form closed, the name opens lazily and sees what the plain form wrote.
  auto lazy = runTask(store().openLazyBox(QStringLiteral("catalog_cache")));
  EXPECT_EQ(store().lazyBox(QStringLiteral("catalog_cache")), lazy);
  EXPECT_EQ(runTask(lazy->get(QStringLiteral("snapshot"))), BoxValue("x"));
}

TEST_F(BoxStoreTest, DeletedBoxComesBackEmpty) {
  auto box = runTask(store().openBox(QStringLiteral("channel_lists_v1")));
  runTask(box->put(QStringLiteral("k"), 1));
  // Deleting closes any open handle, and the next open starts empty.
  runTask(store().deleteBoxFromDisk(QStringLiteral("channel_lists_v1")));
  EXPECT_FALSE(box->isOpen());
  EXPECT_FALSE(store().isBoxOpen(QStringLiteral("channel_lists_v1")));
  EXPECT_EQ(runTask(store().openBox(QStringLiteral("channel_lists_v1")))->size(), 0);
  // Deleting a box that never existed is not an error.
  runTask(store().deleteBoxFromDisk(QStringLiteral("never_made")));
}

TEST_F(BoxStoreTest, NamesThatAreNotPlainIdentifiersAreRefused) {
  // A name carrying quotes and SQL is refused with BoxException, as is the empty name below.
  EXPECT_THROW(runTask(store().openBox(QStringLiteral("x\"; DROP TABLE box_markers; --"))),
               BoxException);
  EXPECT_THROW(runTask(store().openLazyBox(QString())), BoxException);
}

TEST_F(BoxStoreTest, EncryptedValuesAreSealedOnDiskAndOpenOnlyWithTheirKey) {
  const QString secret = QStringLiteral("hunter2-very-secret");
  auto vault = runTask(store().openBox(QStringLiteral("secrets_vault"), cipher('k')));
  EXPECT_TRUE(vault->isEncrypted());
  runTask(vault->put(QStringLiteral("playlist_pwd_1"), boost::json::string(secret.toStdString())));
  runTask(vault->put(QStringLiteral("n"), 5));
  // Checks both file and log, so the secret is absent from either.
  EXPECT_FALSE(databaseBytes().contains(secret.toUtf8()));

  // Asked for with another cipher while open: refused.
  EXPECT_THROW(runTask(store().openBox(QStringLiteral("secrets_vault"), cipher('x'))),
               BoxException);

  reopenStore();
  // A wrong key is refused at open time, not at the first read.
  EXPECT_THROW(runTask(store().openBox(QStringLiteral("secrets_vault"), cipher('x'))),
               BoxException);
  // Without a cipher an encrypted box never opens, so ciphertext is never taken as plain text.
  EXPECT_THROW(runTask(store().openBox(QStringLiteral("secrets_vault"))), BoxException);
  // A refused open leaves nothing registered under the name.
  EXPECT_FALSE(store().isBoxOpen(QStringLiteral("secrets_vault")));
  vault = runTask(store().openBox(QStringLiteral("secrets_vault"), cipher('k')));
  EXPECT_EQ(vault->get(QStringLiteral("playlist_pwd_1")), BoxValue(secret.toStdString()));
  EXPECT_EQ(vault->get(QStringLiteral("n")), BoxValue(5));
}

TEST_F(BoxStoreTest, PlainBoxDoesNotOpenWithCipher) {
  // The reverse rule: a box written plain refuses a cipher.
  runTask(runTask(store().openBox(QStringLiteral("secrets_vault")))->put(QStringLiteral("a"), 1));
  reopenStore();
  EXPECT_THROW(runTask(store().openBox(QStringLiteral("secrets_vault"), cipher('k'))),
               BoxException);
}

TEST_F(BoxStoreTest, MemoryBoxNeverReachesTheDisk) {
  // Static and outside the registry: isBoxOpen stays false, and the disk box opens empty after
  // reopen.
  auto box = BoxStore::memoryBox(QStringLiteral("secrets_vault"));
  runTask(box->put(QStringLiteral("parental_pin"), boost::json::string("1234")));
  runTask(box->flush());
  EXPECT_EQ(box->get(QStringLiteral("parental_pin")), BoxValue("1234"));
  EXPECT_FALSE(store().isBoxOpen(QStringLiteral("secrets_vault")));
  reopenStore();
  EXPECT_EQ(runTask(store().openBox(QStringLiteral("secrets_vault")))->size(), 0);
}

TEST(BoxCipherTest, SealedValueIsBoundToKeyAndAssociatedData) {
  const BoxCipher cipher(QByteArray(32, '\1'));
  const QByteArray sealed = cipher.seal("value", "box\0key");
  // Five bytes of "value" plus 28 bytes of overhead, 33 in all.
  EXPECT_EQ(sealed.size(), 12 + 5 + 16);
  EXPECT_EQ(cipher.open(sealed, "box\0key"), QByteArray("value"));
  EXPECT_NE(cipher.seal("value", "a"), cipher.seal("value", "a"));  // fresh nonce each time
  // The associated data is checked too: same key, other data, open fails.
  EXPECT_THROW(cipher.open(sealed, "other"), BoxException);
  EXPECT_THROW(BoxCipher(QByteArray(32, '\2')).open(sealed, "box\0key"), BoxException);
  QByteArray tampered = sealed;
  // Flipping a single bit makes open throw rather than return altered bytes.
  tampered[14] = char(tampered[14] ^ 1);
  EXPECT_THROW(cipher.open(tampered, "box\0key"), BoxException);
  // Five bytes are fewer than the 28 of overhead, so the input is refused.
  EXPECT_THROW(cipher.open("short", "box\0key"), BoxException);
  // A key of any length but 32 bytes is refused at construction.
  EXPECT_THROW(BoxCipher(QByteArray(31, '\1')), BoxException);
}
