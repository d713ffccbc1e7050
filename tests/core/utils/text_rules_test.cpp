/*
 * Tests the text helpers that user-facing and network text goes through: trimming and blank
 * checks, lowering and language-aware uppercasing, removal and isolation of bidirectional
 * controls, URI component escaping, a regex space class, a clamp, and reading of ECMAScript-style
 * patterns. The expected values show the rules: the byte order mark and Unicode spaces count as
 * space, lowering does not depend on the process locale, and uppercasing follows the language
 * passed in.
 */
#include "core/utils/text_rules.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvane;

TEST(TextRules, TrimStripsUnicodeSpaceAndByteOrderMark) {
  EXPECT_EQ(trimText(u"\uFEFF\u00A0 abc \u3000\u2009"), QStringLiteral("abc"));
  EXPECT_EQ(trimText(u"a b"), QStringLiteral("a b"));
  // A text made only of a byte order mark trims to an empty QString, so the mark counts as space
  // at both ends.
  EXPECT_EQ(trimText(u"\uFEFF"), QString());
  EXPECT_TRUE(isBlankText(u" \uFEFF\u2028"));
  EXPECT_FALSE(isBlankText(u" x "));
}

TEST(TextRules, LowerIsLocaleIndependent) {
  // The expected result keeps the plain dotted i, so lowering does not follow a Turkish or other
  // process locale.
  EXPECT_EQ(lowerText(QStringLiteral("ISTANBUL")), QStringLiteral("istanbul"));
  // trimLower trims and then lowers; the port and doubled slash stay as written, so no URL
  // normalizing happens here.
  EXPECT_EQ(trimLower(u"  HTTP://Host:8080//  "), QStringLiteral("http://host:8080//"));
}

TEST(TextRules, UpperCaseFollowsTheLanguage) {
  const struct {
    const char* text;
    const char* language;
    const char* upper;
  } cases[] = {
      {"Profil", "tr", "PROFİL"},
      {"Ebeveyn PIN'i", "tr", "EBEVEYN PIN'İ"},
      {"ılık istanbul", "tr", "ILIK İSTANBUL"},
      {"yetişkin", "az", "YETİŞKİN"},
      {"Profil", "en", "PROFIL"},
      {"Profil", "de", "PROFIL"},
      {"straße", "de", "STRASSE"},
      {"Profil", "", "PROFIL"},
  };
  // Turkish and Azerbaijani map i to dotted İ, German ß grows to SS so the result can be longer
  // than the input, and an empty language falls back to the same mapping as en.
  for (const auto& c : cases)
    EXPECT_EQ(upperCaseIn(QString::fromUtf8(c.text), QLatin1String(c.language)),
              QString::fromUtf8(c.upper))
        << c.text << " " << c.language;
}

TEST(TextRules, OutsideTextCannotTurnTheTextAroundIt) {
  // A right-to-left override in a user name, as a phone could send it.
  const QString name = QStringLiteral("ali\u202Ecod\u202C");
  // Only the override and pop controls are dropped; the letters keep their stored order.
  EXPECT_EQ(withoutBidiControls(name), QStringLiteral("alicod"));
  // Each control between the letters is dropped, whatever its kind.
  EXPECT_EQ(withoutBidiControls(
                u"a\u200Eb\u200Fc\u061Cd\u2066e\u2067f\u2068g\u2069h\u202Ai\u202Bj\u202Dk"),
            QStringLiteral("abcdefghijk"));
  // The controls are stripped first and the rest is wrapped in a first-strong isolate and its pop,
  // so the name cannot reorder the text around it.
  EXPECT_EQ(isolatedText(name), QStringLiteral("\u2068alicod\u2069"));
  EXPECT_EQ(isolatedText(u"نام"), QStringLiteral("\u2068نام\u2069"));
  // Empty input gets no isolate marks at all.
  EXPECT_EQ(isolatedText(u""), QString());
}

TEST(TextRules, EncodeUriComponentEscapesQueryBreakers) {
  // Plus, ampersand, equals, question mark, hash, percent and space would break a query, so each
  // becomes a percent code.
  EXPECT_EQ(encodeUriComponent(u"a+b&c=d?e#f%g h"), QStringLiteral("a%2Bb%26c%3Dd%3Fe%23f%25g%20h"));
  EXPECT_EQ(encodeUriComponent(u"safe-_.!~*'()"), QStringLiteral("safe-_.!~*'()"));
  // Non-ASCII letters are escaped as their UTF-8 bytes: ş is the two bytes C5 9F.
  EXPECT_EQ(encodeUriComponent(u"ş"), QStringLiteral("%C5%9F"));
}

TEST(TextRules, SpaceClassMatchesUnicodeSpaces) {
  // kSpaceClass is spliced into the pattern, so it must stay a valid fragment that takes a
  // quantifier.
  const QRegularExpression re(QStringLiteral("^a%1+b$").arg(QLatin1String(kSpaceClass)));
  ASSERT_TRUE(re.isValid());
  EXPECT_TRUE(re.match(QStringLiteral("a\u00A0\u3000b")).hasMatch());
  EXPECT_FALSE(re.match(QStringLiteral("a_b")).hasMatch());
}

TEST(TextRules, SafeClampKeepsLowWhenRangeIsEmpty) {
  EXPECT_EQ(safeClamp(5, 0, 10), 5);
  EXPECT_EQ(safeClamp(-1, 0, 10), 0);
  EXPECT_EQ(safeClamp(11, 0, 10), 10);
  // With low 10 above high 0 the result is low, where std::clamp would need low not above high.
  EXPECT_EQ(safeClamp(5, 10, 0), 10);
}

TEST(TextRules, SimpleLowerMapsOneToOne) {
  EXPECT_EQ(simpleLower(u"YETİŞKİN"), QStringLiteral("yetişkin"));
  // The length stays 8: each capital lowers to one unit, İ to a plain i without a combining dot.
  EXPECT_EQ(simpleLower(u"YETİŞKİN").size(), 8);
  EXPECT_EQ(simpleLower(u"ISTANBUL Işık"), QStringLiteral("istanbul işık"));
  // A letter stored as a surrogate pair also lowers to its pair counterpart.
  EXPECT_EQ(simpleLower(u"ÇĞÖÜ 𐐀"), QStringLiteral("çğöü 𐐨"));  // a supplementary letter too
}

TEST(TextRules, TextPatternReadsSpaceAndEndAsEcmaScript) {
  const QRegularExpression spaced = textPattern(u"^a\\s+b[\\s,]c\\S$");
  // \s matches the no-break, ideographic and thin spaces, and \S matches the final d.
  EXPECT_TRUE(spaced.match(u"a\u00A0\u3000b\u2009cd").hasMatch());
  EXPECT_FALSE(spaced.match(u"a b,c ").hasMatch());
  // A trailing newline fails because $ matches only at the very end, not before a final newline.
  EXPECT_FALSE(spaced.match(u"a b,cd\n").hasMatch());  // $ is the very end
  // Inside a class $ is a literal dollar sign.
  EXPECT_TRUE(textPattern(u"[$]").match(u"5$").hasMatch());
}
