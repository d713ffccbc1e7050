#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane::testkit {

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  QString tempPath(const QString& name = {}) const {
    return name.isEmpty() ? dir_.path() : dir_.filePath(name);
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace orvane::testkit
