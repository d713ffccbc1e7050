// The stored parental PIN record, as a damaged or edited preferences file may hold it: checking a
// typed PIN against any stored text never fails, no record opens to an empty PIN, a record opens
// only to the PIN its digest was made from, and a record made from a PIN opens to that PIN alone
// (blanks around it aside).
//
// The input: the stored text, a line break, the typed PIN.

#include <QString>

#include "core/utils/parental_pin_record.h"
#include "core/utils/text_rules.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

bool isSalt(const QString& text) {
  if (text.size() != 32) return false;
  for (const QChar c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype cut = bytes.indexOf('\n');
  const QString stored = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
  const QString typed = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));
  const QString pin = trimText(typed);

  if (parentalPinRecordMatches(stored, typed)) {
    fuzz::expectTrue("a stored record opens to an empty PIN", !pin.isEmpty(), fuzz::utf8(stored));
    if (stored.startsWith(QLatin1String("v1:"))) {
      const QString salt = stored.section(u':', 1, 1);
      fuzz::expectSame("a record opens to a PIN its digest was not made from",
                       fuzz::utf8(stored), fuzz::utf8(hashParentalPin(typed, salt)));
    } else {
      fuzz::expectSame("an older plain PIN opens to another text", fuzz::utf8(stored),
                       fuzz::utf8(pin));
    }
  }

  if (pin.isEmpty()) return 0;
  const QString stem = stored.section(u':', 1, 1);
  const QString record = hashParentalPin(typed, isSalt(stem) ? std::optional(stem) : std::nullopt);
  fuzz::expectTrue("a record does not open to its own PIN", parentalPinRecordMatches(record, typed),
                   fuzz::utf8(record));
  fuzz::expectTrue("a record does not open to its PIN with blanks around it",
                   parentalPinRecordMatches(record, QStringLiteral(" ") + pin + u'\t'));
  fuzz::expectTrue("a record opens to another PIN",
                   !parentalPinRecordMatches(record, pin + u'0') &&
                       !parentalPinRecordMatches(record, pin.chopped(1)),
                   fuzz::utf8(record));
  return 0;
}
