#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orvane::testkit {

// Every file and folder under `root` with its size, time, permissions and bytes, in order: two
// trees compare equal only when nothing under the root was written.
inline QStringList fileTreeOf(const QString& root) {
  QStringList tree;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    QFile file(info.filePath());
    const QByteArray bytes =
        info.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    tree.append(QStringList{
        info.filePath(), QString::number(info.size()),
        QString::number(info.lastModified().toMSecsSinceEpoch()),
        QString::number(int(info.permissions()), 16),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())}
                    .join(u' '));
  }
  tree.sort();
  return tree;
}

}  // namespace orvane::testkit
