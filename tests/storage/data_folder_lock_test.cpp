#include "storage/data_folder_lock.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "file_tree.h"
#include "temp_dir.h"

using namespace orvane;
using orvane::testkit::fileTreeOf;
using orvane::testkit::TempDirTest;

namespace {

class DataFolderLockTest : public TempDirTest {};

}  // namespace

TEST_F(DataFolderLockTest, ADataFolderIsHeldOnceAndARefusedHoldWritesNothing) {
  const QString data = tempPath(QStringLiteral("data"));
  const QString config = tempPath(QStringLiteral("config"));
  auto first = DataFolderLock::take({data, config});
  ASSERT_TRUE(first);
  // Missing folders are made, their owner's only.
  for (const QString& folder : {data, config})
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
  const QStringList before = fileTreeOf(tempPath());

  // Either folder held is enough to refuse: the stores of both belong together.
  EXPECT_EQ(DataFolderLock::take({data, config}), nullptr);
  EXPECT_EQ(DataFolderLock::take({config}), nullptr);
  EXPECT_EQ(DataFolderLock::take({tempPath(QStringLiteral("data/../data"))}), nullptr);
  EXPECT_EQ(fileTreeOf(tempPath()), before);

  // Another folder is another app's.
  EXPECT_TRUE(DataFolderLock::take({tempPath(QStringLiteral("elsewhere"))}));
  // Let go, the folders are free for the next run; the lock file stays where it was.
  first.reset();
  EXPECT_TRUE(QFile::exists(data + QStringLiteral("/orvane.lock")));
  EXPECT_TRUE(DataFolderLock::take({data, config}));
}

// A folder that cannot be made is no reason to run unlocked: the hold is refused, saying so, where
// a folder held by another hold says it is in use.
TEST_F(DataFolderLockTest, AFolderThatCannotBeMadeRefusesTheHoldAndSaysWhy) {
  {
    QFile blocker(tempPath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  DataFolderLock::Refusal refusal = DataFolderLock::Refusal::none;
  EXPECT_EQ(DataFolderLock::take({tempPath(QStringLiteral("blocker/data"))}, &refusal), nullptr);
  EXPECT_EQ(refusal, DataFolderLock::Refusal::cannotLock);

  auto held = DataFolderLock::take({tempPath(QStringLiteral("data"))}, &refusal);
  ASSERT_TRUE(held);
  EXPECT_EQ(refusal, DataFolderLock::Refusal::none);
  EXPECT_EQ(DataFolderLock::take({tempPath(QStringLiteral("data"))}, &refusal), nullptr);
  EXPECT_EQ(refusal, DataFolderLock::Refusal::inUse);
}
