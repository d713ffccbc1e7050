#pragma once

#include "models/category.h"
#include "models/media_item.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The country and content section of a live channel. Turkish channels are kept out of the
// foreign folders providers put them in; adult channels form the pseudo-country "Yetişkin",
// whose packs are countries, studios or cleaned category names. Pure functions.
namespace orvane {

struct LiveChannelFacets {
  QString country;  // a country label, "Diğer", or "Yetişkin" for adult channels
  QString content;  // a live section, or the adult pack of an adult channel

  bool operator==(const LiveChannelFacets&) const = default;
};

// Country labels in display order; a label's position is its rank, 62 for any other label.
inline constexpr std::array<QStringView, 62> liveCountryOrder = {
    u"Türkiye",     u"ABD",         u"İngiltere", u"Almanya",   u"Fransa",     u"İtalya",
    u"İspanya",     u"Hollanda",    u"Portekiz",  u"Belçika",   u"Avusturya",  u"İsviçre",
    u"Yunanistan",  u"Bulgaristan", u"Romanya",   u"Polonya",   u"Rusya",      u"Azerbaycan",
    u"Gürcistan",   u"Balkan",      u"Arnavutluk", u"Sırbistan", u"Hırvatistan", u"Bosna",
    u"Kosova",      u"Makedonya",   u"Ukrayna",   u"İskandinav", u"İsveç",     u"Norveç",
    u"Danimarka",   u"Finlandiya",  u"Çekya",     u"Macaristan", u"İrlanda",   u"Arapça",
    u"BAE",         u"Suudi Arabistan", u"Kuveyt", u"Katar",    u"Mısır",      u"Fas",
    u"Tunus",       u"Cezayir",     u"İsrail",    u"Irak",      u"İran",       u"Hindistan",
    u"Pakistan",    u"Çin",         u"Japonya",   u"Kore",      u"Avustralya", u"Kanada",
    u"Brezilya",    u"Meksika",     u"Arjantin",  u"Avrupa",    u"Latince",    u"Asya",
    u"Afrika",      u"Diğer"};

int liveCountryRank(QStringView country);

// Reads the channel's name and the category's name only.
LiveChannelFacets facetsForLive(const MediaItem& channel, const std::optional<Category>& category);
LiveChannelFacets facetsForLive(const QString& name, const std::optional<QString>& categoryName);

// A country label or "Diğer"; a foreign pack ("Yabancı", "International", "XX"...) never gives
// a country.
QString detectLiveCountry(const QString& name, const std::optional<QString>& categoryName);

// Adult by the channel's name or its category's name.
bool isLiveAdult(const QString& name, const std::optional<QString>& categoryName);

// The pack of an adult channel (or movie or series): the category's or the name's country, a
// studio, the category without its adult words (or "4K"), else "Genel".
QString classifyAdultBranch(const QString& name, const std::optional<QString>& categoryName);

// Empties the calling thread's memo of what country detection takes from category names alone;
// for tests and benchmarks.
void clearLiveCountryMemo();

}  // namespace orvane
