#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The content section of a live channel, from its name and its category's name: known TV brands
// first, then keywords of the name, then of the category. Pure functions without memo.
namespace orvane {

// The ten live sections in display order; a label's position is its section rank.
inline constexpr std::array<QStringView, 10> liveSectionOrder = {
    u"Ulusal", u"beIN Spor", u"Spor",  u"beIN Connect", u"Belgesel",
    u"Çocuk",  u"Müzik",     u"Radyo", u"Sinema",       u"Diğer"};

// The rank of a section label, or -1 for a label outside the list.
int liveSectionRank(QStringView label);

// One of the ten sections, or "Yetişkin" for adult channels. An absent category is not the same
// as an empty one: without a category the last fallback reads the channel name.
QString classifyLiveContent(const QString& name, const std::optional<QString>& category);
// The same for a channel already known not to be adult (neither its name nor its category).
QString classifyNonAdultLiveContent(const QString& name, const std::optional<QString>& category);

// Maps any group or brand label onto the ten sections or "Yetişkin".
QString liveSectionOf(const QString& label);

// The TV brand label ("TRT Spor", "Exxen", "beIN Belgesel"...) of a channel from its folded and
// its lower-cased "name category" text; none when no brand is named, or beIN is named without a
// section of its own.
std::optional<QString> classifyLiveBrand(QStringView folded, QStringView lower);

// Empties the calling thread's memo of what classification takes from category names alone; for
// tests and benchmarks.
void clearLiveSectionMemo();

}  // namespace orvane
