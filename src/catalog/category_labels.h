#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <utility>

// What the browse screens make of a provider's category or channel name: its country, its content
// group and a clean display label. Pure functions; the two memo caches are per thread, so the
// background index builders call them freely.
namespace orvane {

inline constexpr QStringView kOtherLabel = u"Diğer";

// Upper-case keys (country names in English and their own language, ISO codes, regions) and the
// country label each stands for, in this order (it decides ties, below).
inline constexpr std::array<std::pair<QStringView, QStringView>, 189> countryCodeLabels = {{
    {u"TURKIYE", u"Türkiye"},       {u"TÜRKİYE", u"Türkiye"},
    {u"TURKEY", u"Türkiye"},        {u"TUR", u"Türkiye"},
    {u"TR", u"Türkiye"},            {u"AMERICA", u"ABD"},
    {u"USA", u"ABD"},               {u"US", u"ABD"},
    {u"UNITED KINGDOM", u"İngiltere"}, {u"GREAT BRITAIN", u"İngiltere"},
    {u"ENGLAND", u"İngiltere"},     {u"GBR", u"İngiltere"},
    {u"UK", u"İngiltere"},          {u"GB", u"İngiltere"},
    {u"DEUTSCHLAND", u"Almanya"},   {u"GERMANY", u"Almanya"},
    {u"GER", u"Almanya"},           {u"DEU", u"Almanya"},
    {u"DE", u"Almanya"},            {u"FRANCE", u"Fransa"},
    {u"FRA", u"Fransa"},            {u"FR", u"Fransa"},
    {u"ITALY", u"İtalya"},          {u"ITALIA", u"İtalya"},
    {u"ITA", u"İtalya"},            {u"IT", u"İtalya"},
    {u"SPAIN", u"İspanya"},         {u"ESPANA", u"İspanya"},
    {u"ESPAÑA", u"İspanya"},        {u"ESP", u"İspanya"},
    {u"ES", u"İspanya"},            {u"NETHERLANDS", u"Hollanda"},
    {u"HOLLAND", u"Hollanda"},      {u"NLD", u"Hollanda"},
    {u"NL", u"Hollanda"},           {u"PORTUGAL", u"Portekiz"},
    {u"PRT", u"Portekiz"},          {u"PT", u"Portekiz"},
    {u"RUSSIA", u"Rusya"},          {u"RUS", u"Rusya"},
    {u"RU", u"Rusya"},              {u"GREECE", u"Yunanistan"},
    {u"GRC", u"Yunanistan"},        {u"GR", u"Yunanistan"},
    {u"BULGARIA", u"Bulgaristan"},  {u"BGR", u"Bulgaristan"},
    {u"BG", u"Bulgaristan"},        {u"ROMANIA", u"Romanya"},
    {u"ROU", u"Romanya"},           {u"RO", u"Romanya"},
    {u"POLAND", u"Polonya"},        {u"POLSKA", u"Polonya"},
    {u"POL", u"Polonya"},           {u"PL", u"Polonya"},
    {u"AZERBAIJAN", u"Azerbaycan"}, {u"AZE", u"Azerbaycan"},
    {u"AZ", u"Azerbaycan"},         {u"ARABIC", u"Arapça"},
    {u"ARABS", u"Arapça"},          {u"ARAB", u"Arapça"},
    {u"AR", u"Arapça"},             {u"INDIA", u"Hindistan"},
    {u"IND", u"Hindistan"},         {u"IN", u"Hindistan"},
    {u"PAKISTAN", u"Pakistan"},     {u"PAK", u"Pakistan"},
    {u"PK", u"Pakistan"},           {u"BELGIUM", u"Belçika"},
    {u"BEL", u"Belçika"},           {u"BE", u"Belçika"},
    {u"AUSTRIA", u"Avusturya"},     {u"AUT", u"Avusturya"},
    {u"AT", u"Avusturya"},          {u"SWITZERLAND", u"İsviçre"},
    {u"CHE", u"İsviçre"},           {u"CH", u"İsviçre"},
    {u"SWEDEN", u"İsveç"},          {u"SWE", u"İsveç"},
    {u"SE", u"İsveç"},              {u"NORWAY", u"Norveç"},
    {u"NOR", u"Norveç"},            {u"NO", u"Norveç"},
    {u"DENMARK", u"Danimarka"},     {u"DNK", u"Danimarka"},
    {u"DK", u"Danimarka"},          {u"FINLAND", u"Finlandiya"},
    {u"FIN", u"Finlandiya"},        {u"FI", u"Finlandiya"},
    {u"CZECHIA", u"Çekya"},         {u"CZECH", u"Çekya"},
    {u"CZE", u"Çekya"},             {u"CZ", u"Çekya"},
    {u"HUNGARY", u"Macaristan"},    {u"HUN", u"Macaristan"},
    {u"HU", u"Macaristan"},         {u"SERBIA", u"Sırbistan"},
    {u"SRB", u"Sırbistan"},         {u"RS", u"Sırbistan"},
    {u"CROATIA", u"Hırvatistan"},   {u"HRV", u"Hırvatistan"},
    {u"HR", u"Hırvatistan"},        {u"BOSNIA", u"Bosna"},
    {u"BIH", u"Bosna"},             {u"BA", u"Bosna"},
    {u"ALBANIA", u"Arnavutluk"},    {u"ALB", u"Arnavutluk"},
    {u"AL", u"Arnavutluk"},         {u"KOSOVO", u"Kosova"},
    {u"KOS", u"Kosova"},            {u"XK", u"Kosova"},
    {u"MACEDONIA", u"Makedonya"},   {u"MKD", u"Makedonya"},
    {u"MK", u"Makedonya"},          {u"UKRAINE", u"Ukrayna"},
    {u"UKR", u"Ukrayna"},           {u"UA", u"Ukrayna"},
    {u"GEORGIA", u"Gürcistan"},     {u"GEO", u"Gürcistan"},
    {u"GE", u"Gürcistan"},          {u"ISRAEL", u"İsrail"},
    {u"ISR", u"İsrail"},            {u"IL", u"İsrail"},
    {u"EGYPT", u"Mısır"},           {u"EGY", u"Mısır"},
    {u"EG", u"Mısır"},              {u"MOROCCO", u"Fas"},
    {u"MAR", u"Fas"},               {u"MA", u"Fas"},
    {u"TUNISIA", u"Tunus"},         {u"TUN", u"Tunus"},
    {u"TN", u"Tunus"},              {u"ALGERIA", u"Cezayir"},
    {u"DZA", u"Cezayir"},           {u"DZ", u"Cezayir"},
    {u"EMIRATES", u"BAE"},          {u"UAE", u"BAE"},
    {u"AE", u"BAE"},                {u"SAUDI", u"Suudi Arabistan"},
    {u"SAU", u"Suudi Arabistan"},   {u"SA", u"Suudi Arabistan"},
    {u"KUWAIT", u"Kuveyt"},         {u"KWT", u"Kuveyt"},
    {u"KW", u"Kuveyt"},             {u"QATAR", u"Katar"},
    {u"QAT", u"Katar"},             {u"QA", u"Katar"},
    {u"IRAQ", u"Irak"},             {u"IRQ", u"Irak"},
    {u"IQ", u"Irak"},               {u"IRAN", u"İran"},
    {u"IRN", u"İran"},              {u"IR", u"İran"},
    {u"CHINA", u"Çin"},             {u"CHN", u"Çin"},
    {u"CN", u"Çin"},                {u"JAPAN", u"Japonya"},
    {u"JPN", u"Japonya"},           {u"JP", u"Japonya"},
    {u"KOREA", u"Kore"},            {u"KOR", u"Kore"},
    {u"KR", u"Kore"},               {u"BRAZIL", u"Brezilya"},
    {u"BRA", u"Brezilya"},          {u"BR", u"Brezilya"},
    {u"MEXICO", u"Meksika"},        {u"MEX", u"Meksika"},
    {u"MX", u"Meksika"},            {u"ARGENTINA", u"Arjantin"},
    {u"ARG", u"Arjantin"},          {u"CANADA", u"Kanada"},
    {u"CAN", u"Kanada"},            {u"CA", u"Kanada"},
    {u"AUSTRALIA", u"Avustralya"},  {u"AUS", u"Avustralya"},
    {u"AU", u"Avustralya"},         {u"IRELAND", u"İrlanda"},
    {u"IRL", u"İrlanda"},           {u"IE", u"İrlanda"},
    {u"NORDIC", u"İskandinav"},     {u"SCANDINAVIA", u"İskandinav"},
    {u"LATINO", u"Latince"},        {u"LATIN", u"Latince"},
    {u"EX-YU", u"Balkan"},          {u"EXYU", u"Balkan"},
    {u"BALKAN", u"Balkan"},         {u"AFRICA", u"Afrika"},
    {u"ASIA", u"Asya"},             {u"EUROPE", u"Avrupa"},
    {u"EU", u"Avrupa"},
}};

// The keys in the order they are tried: longest first; among keys of one length this fixed order
// decides which country wins when two of them occur in a name.
inline constexpr std::array<QStringView, 189> countryCodeTryOrder = {
    u"UNITED KINGDOM", u"GREAT BRITAIN", u"SCANDINAVIA", u"DEUTSCHLAND", u"NETHERLANDS",
    u"SWITZERLAND", u"AZERBAIJAN", u"MACEDONIA", u"ARGENTINA", u"AUSTRALIA", u"PORTUGAL",
    u"BULGARIA", u"PAKISTAN", u"EMIRATES", u"MOROCCO", u"GERMANY", u"HOLLAND", u"AMERICA",
    u"ROMANIA", u"TURKIYE", u"TÜRKİYE", u"BELGIUM", u"AUSTRIA", u"DENMARK", u"FINLAND",
    u"CZECHIA", u"HUNGARY", u"CROATIA", u"ALBANIA", u"ENGLAND", u"UKRAINE", u"GEORGIA",
    u"TUNISIA", u"ALGERIA", u"IRELAND", u"SWEDEN", u"RUSSIA", u"LATINO", u"GREECE", u"NORDIC",
    u"EUROPE", u"POLAND", u"POLSKA", u"ARABIC", u"CANADA", u"FRANCE", u"MEXICO", u"TURKEY",
    u"ESPAÑA", u"BRAZIL", u"NORWAY", u"ITALIA", u"AFRICA", u"ISRAEL", u"KOSOVO", u"BOSNIA",
    u"KUWAIT", u"ESPANA", u"BALKAN", u"SERBIA", u"JAPAN", u"SPAIN", u"EGYPT", u"CHINA", u"KOREA",
    u"ITALY", u"CZECH", u"EX-YU", u"SAUDI", u"QATAR", u"ARABS", u"LATIN", u"INDIA", u"ASIA",
    u"IRAQ", u"EXYU", u"ARAB", u"IRAN", u"HUN", u"AZE", u"NOR", u"KOR", u"CAN", u"BRA", u"USA",
    u"ITA", u"FIN", u"JPN", u"BGR", u"TUR", u"CZE", u"RUS", u"DEU", u"CHE", u"CHN", u"IND",
    u"SRB", u"ROU", u"FRA", u"DZA", u"IRN", u"PAK", u"BIH", u"SWE", u"ARG", u"ALB", u"IRQ",
    u"IRL", u"KOS", u"AUS", u"ESP", u"NLD", u"QAT", u"BEL", u"UKR", u"MEX", u"HRV", u"GEO",
    u"KWT", u"PRT", u"ISR", u"AUT", u"GRC", u"EGY", u"SAU", u"POL", u"MAR", u"UAE", u"GER",
    u"TUN", u"GBR", u"MKD", u"DNK", u"DZ", u"TN", u"MA", u"AE", u"EU", u"EG", u"SA", u"IL",
    u"GE", u"KW", u"UA", u"MK", u"QA", u"XK", u"AL", u"IQ", u"BA", u"HR", u"IR", u"RS", u"IN",
    u"CN", u"CZ", u"FI", u"JP", u"DK", u"NO", u"KR", u"SE", u"CH", u"BR", u"AT", u"BE", u"MX",
    u"UK", u"PK", u"AR", u"AZ", u"CA", u"GB", u"US", u"AU", u"PL", u"RO", u"IE", u"BG", u"GR",
    u"RU", u"PT", u"NL", u"TR", u"ES", u"IT", u"FR", u"DE", u"HU"};

// ASCII letters upper-cased and every i, I, ı and İ as "I"; every other code point unchanged.
QString foldIsoUpper(QStringView text);

// The country label of a category or channel name (a flag emoji, a country key, a keyword), or
// "Diğer".
QString detectCategoryCountry(const QString& name);
// The same without the memo, for texts that seldom repeat (channel and title names), which a
// memo would only copy in and drop again.
QString detectNameCountry(const QString& name);

// The content group of a category name: "Yetişkin", "Radyo", "Çocuk", "Belgesel", "Sinema",
// "beIN Connect", "Spor", "Ulusal", "Müzik", "Film & Dizi" or "Diğer".
QString categoryContentGroupOf(const QString& name);

// A clean display label: emoji, symbols and leading country codes removed, separators shown as
// " · ", kind words dropped; the trimmed name when nothing would be left.
QString formatCategoryLabel(const QString& name);

// Memo caches of the calling thread; for tests and benchmarks.
qsizetype countryMemoSize();
qsizetype labelMemoSize();
void clearCategoryLabelMemos();

}  // namespace orvane
