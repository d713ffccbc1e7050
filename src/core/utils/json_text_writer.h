#pragma once

#include "core/utils/date_time.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Appends JSON text to a std::string without a per-byte size check: the string is kept at its
// full grown size while writing and trimmed to the written text when the writer ends. Texts are
// escaped as boost::json::serialize escapes them, so both give the same bytes.
class JsonTextWriter {
 public:
  // A writer told the expected size reserves it and grows in large steps (for big texts).
  explicit JsonTextWriter(std::string& out, size_t expectedBytes = 0);
  ~JsonTextWriter();
  JsonTextWriter(const JsonTextWriter&) = delete;
  JsonTextWriter& operator=(const JsonTextWriter&) = delete;

  void raw(std::string_view text);
  void raw(char c) {
    reserve(1);
    out_[pos_++] = c;
  }
  // UTF-16 text as UTF-8, unquoted and unescaped (lone surrogates become U+FFFD).
  void utf8(QStringView text);
  // A quoted, escaped JSON string.
  void string(QStringView text);
  // The string, or null.
  void optionalString(const std::optional<QString>& text);
  void integer(qint64 value);
  void optionalInteger(const std::optional<qint64>& value);
  // The ISO-8601 text in quotes, or null.
  void optionalDate(const std::optional<DateTime>& date);

 private:
  void reserve(size_t more);

  std::string& out_;
  size_t pos_;
  bool bulk_;
};

}  // namespace orvane
