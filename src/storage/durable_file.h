#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// Writes a small file so that a reader, a crash or a full disk never finds less than a whole
// file under its name: the bytes go to a new file beside it and are made durable; then the file
// they replace is kept as `previousCopyOf(path)` (when `keepPrevious`; the copy it replaces goes),
// and the new file takes the name. Made readable by its owner only, in a folder likewise. A
// failure leaves the file as it was and throws BoxException (with the fault `diskFull` for a
// full disk or a quota). Between the two renames a crash leaves only the previous copy: readers
// fall back to it.
void writeFileDurably(const QString& path, const QByteArray& bytes, bool keepPrevious);

// The last good copy kept beside a file.
QString previousCopyOf(const QString& path);

}  // namespace orvane
