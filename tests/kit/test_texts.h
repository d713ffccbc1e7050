#pragma once

#include <QString>
#include <QStringList>

namespace orvane {

// A text from a UTF-16 literal, for names with Turkish letters.
inline QString str(const char16_t* text) { return QString::fromUtf16(text); }

// The ids of a list of records (catalogue entries, profiles), in list order.
template <typename List>
QStringList ids(const List& records) {
  QStringList out;
  for (const auto& record : records) out << record.id;
  return out;
}

}  // namespace orvane
