/*
 * Checks that one scan reports three bits per keyword: whether the keyword occurs anywhere,
 * whether it occurs as a token, and whether it occurs as a word, with overlapping keywords all
 * reported. Token and word bounds differ: an underscore bounds a token but not a word, while a
 * letter beyond ASCII bounds both. Matching is case-sensitive, so TV does not match tv.
 */
#include "catalog/keyword_scanner.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

constexpr auto kWords = std::to_array<std::u16string_view>(
    {u"spor", u"sport", u"sports", u"port", u"s sport", u"müzik", u"a_b", u"tv"});

// Resolves a keyword to its index in kWords during compilation; the static_assert below pins port
// to index 3.
consteval int w(std::u16string_view keyword) { return keywordIndex(kWords, keyword); }

}  // namespace

// In "eurosports 1" the keywords spor, sports and port are all found as substrings, but none of
// them counts as a token or a word, since a letter touches each one on the left.
TEST(KeywordScanner, FindsOverlappingKeywordsWithTheirBounds) {
  static_assert(w(u"port") == 3);
  const KeywordScanner scanner(kWords);
  struct Case {
    const char16_t* text;
    int keyword;
    bool any, token, word;
  };
  const Case cases[] = {
      {u"eurosports 1", w(u"spor"), true, false, false},
      {u"eurosports 1", w(u"sports"), true, false, false},
      {u"eurosports 1", w(u"port"), true, false, false},
      {u"s sport-tv", w(u"s sport"), true, true, true},
      {u"s sport-tv", w(u"sport"), true, true, true},
      {u"s sport-tv", w(u"tv"), true, true, true},
      {u"x_tv", w(u"tv"), true, true, false},   // "_" separates a token but not a word
      {u"ütv", w(u"tv"), true, true, true},     // a letter beyond ASCII bounds both
      {u"TV", w(u"tv"), false, false, false},
      {u"trt müzik", w(u"müzik"), true, true, true},
      {u"a_b", w(u"a_b"), true, true, true},
      {u"", w(u"tv"), false, false, false},
  };
  // Each keyword is tested on its own bit in all three sets, and the text and index are streamed
  // so a failing row can be identified.
  for (const auto& c : cases) {
    const KeywordHits hits = scanner.scan(QString::fromUtf16(c.text));
    const auto k = std::size_t(c.keyword);
    EXPECT_EQ(hits.any.test(k), c.any) << QString::fromUtf16(c.text).toStdString() << " " << k;
    EXPECT_EQ(hits.token.test(k), c.token) << QString::fromUtf16(c.text).toStdString() << " " << k;
    EXPECT_EQ(hits.word.test(k), c.word) << QString::fromUtf16(c.text).toStdString() << " " << k;
  }
}
