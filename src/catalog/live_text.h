#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Text forms of live channel names that the section, country and browse classifiers share.
namespace orvane::live_text {

// Turkish letters to their plain forms (I, İ and ı to i; ş, ç, ğ, ü, ö, â to s, c, g, u, o, a),
// then simple lower-casing. A folded text folds to itself.
QString foldTr(QStringView text);
// The same into a buffer the caller reuses.
void foldTrInto(QStringView text, QString& out);

// A lower-case name without its list number, bracketed or separated country and quality tags
// and leading quality word ("12. [tr] hd kanal" gives "kanal").
QString stripLiveNameDecorators(QStringView lower);

// The beIN Sports channel number of a shorthand name such as "b3" or "tr bsport 12" (folded
// input); none outside 1..15 or for names that say "bein", "bbc", "baby"...
std::optional<int> beinSportsShorthandSlot(QStringView folded);

}  // namespace orvane::live_text
