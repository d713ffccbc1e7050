#include "core/errors/error_text.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/errors/auth_exception.h"
#include "core/errors/network_exception.h"
#include "core/utils/http_exception.h"

using namespace orvane;

namespace {

TranslationTable packagedTable(const char* language) {
  QFile file(QStringLiteral(":/assets/i18n/%1.json").arg(QLatin1String(language)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return parseTranslationTable(file.readAll());
}

TEST(ErrorText, EveryKindHasItsOwnTextInEveryLanguage) {
  const TranslationTable en = packagedTable("en");
  ASSERT_FALSE(en.isEmpty());
  for (int k = int(ErrorKind::unknown); k <= int(ErrorKind::cancelled); ++k)
    EXPECT_TRUE(en.contains(errorTextKey(ErrorKind(k)))) << k;
  for (const char* language : {"tr", "de", "ar"}) {
    const TranslationTable table = packagedTable(language);
    for (const QString& key : errorTextKeys()) {
      ASSERT_TRUE(table.contains(key)) << language << " " << key.toStdString();
      EXPECT_FALSE(table.value(key).isEmpty()) << language << " " << key.toStdString();
      EXPECT_NE(table.value(key), en.value(key)) << language << " " << key.toStdString();
      // Placeholders survive the translation.
      for (const char* fact : {"{host}", "{status}", "{minutes}"})
        EXPECT_EQ(table.value(key).contains(QLatin1String(fact)),
                  en.value(key).contains(QLatin1String(fact)))
            << language << " " << key.toStdString();
    }
  }
}

// The headline follows the kind; the line under it holds only facts that need no language (the
// host, the status, the time limit in the app's words), never the exception's English.
TEST(ErrorText, TheHeadlineFollowsTheKindAndTheDetailHoldsOnlyFacts) {
  const L10n l10n({{QStringLiteral("error_timeout"), QStringLiteral("Zu langsam")},
                   {QStringLiteral("error_panel_not_answering"), QStringLiteral("{host} schweigt")},
                   {QStringLiteral("error_server_status"), QStringLiteral("Fehler {status}")},
                   {QStringLiteral("error_panel_unavailable"), QStringLiteral("Panel weg")},
                   {QStringLiteral("error_fact_seconds"), QStringLiteral("{n} s gewartet")},
                   {QStringLiteral("error_download_past_bound"), QStringLiteral("Über {minutes} min")},
                   {QStringLiteral("error_download_too_long"), QStringLiteral("Zu lange")},
                   {QStringLiteral("error_generic"), QStringLiteral("Etwas ging schief")}},
                  QStringLiteral("de"));
  const auto of = [&](auto failure) {
    return describeError(std::make_exception_ptr(failure), l10n);
  };
  const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
  const struct {
    ErrorText got;
    ErrorText expected;
  } cases[] = {
      // The words of the message play no part; only the kind and the facts do.
      {of(NetworkException(QStringLiteral("Invalid username"), ErrorKind::timeout)),
       {QStringLiteral("Zu langsam"), QString()}},
      {of(NetworkException(QStringLiteral("No answer from panel.example within 120 s"),
                           ErrorKind::panelNotAnswering,
                           {QStringLiteral("panel.example"), 0, 120})),
       {fsi + QStringLiteral("panel.example") + pdi + QStringLiteral(" schweigt"),
        QStringLiteral("120 s gewartet")}},
      // Without the host it names, the plainer time-out text stands in.
      {of(NetworkException(QStringLiteral("x"), ErrorKind::panelNotAnswering)),
       {QStringLiteral("Zu langsam"), QString()}},
      {of(NetworkException(QStringLiteral("Server error (500)"), ErrorKind::serverError,
                           {QString(), 500, 0})),
       {QStringLiteral("Fehler 500"), QString()}},
      // A host and a status the headline does not name go to the second line.
      {of(NetworkException(QStringLiteral("IPTV panel is temporarily unavailable (503)."),
                           ErrorKind::panelUnavailable, {QStringLiteral("panel.example"), 503, 0})),
       {QStringLiteral("Panel weg"), fsi + QStringLiteral("panel.example") + pdi +
                                         QStringLiteral(" · ") + fsi + QStringLiteral("HTTP 503") +
                                         pdi}},
      {of(HttpException(HttpFailureKind::ReceiveTimeout, QStringLiteral("Waiting timed out"))),
       {QStringLiteral("Zu langsam"), QString()}},
      // A download ended at a bound names the bound in minutes, so the seconds are not repeated;
      // without the bound the plainer text stands in.
      {of(NetworkException(QStringLiteral("x"), ErrorKind::downloadPastBound,
                           {QStringLiteral("panel.example"), 0, 300})),
       {QStringLiteral("Über 5 min"), fsi + QStringLiteral("panel.example") + pdi}},
      {of(NetworkException(QStringLiteral("x"), ErrorKind::downloadPastBound)),
       {QStringLiteral("Zu lange"), QString()}},
      {of(std::runtime_error("step: database or disk is full")),
       {QStringLiteral("Etwas ging schief"), QString()}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.headline, c.expected.headline);
    EXPECT_EQ(c.got.detail, c.expected.detail);
  }
  EXPECT_EQ(errorKindOf(std::make_exception_ptr(AuthException(QStringLiteral("m")))),
            ErrorKind::wrongCredentials);
  EXPECT_EQ(errorKindOf({}), ErrorKind::unknown);
}

// In Arabic the whole line is marked right to left: the full stop stays after the last word and
// a host name at the start cannot turn the line around; the facts keep their own direction.
TEST(ErrorText, ArabicLinesKeepTheirPunctuationAtTheirEnd) {
  const TranslationTable ar = packagedTable("ar");
  ASSERT_FALSE(ar.isEmpty());
  const L10n l10n(ar, QStringLiteral("ar"));
  const QChar rlm(0x200F);
  const ErrorText text = describeError(ErrorKind::panelNotAnswering,
                                       ErrorFacts{QStringLiteral("127.0.0.1"), 0, 120}, l10n);
  for (const QString& line : {text.headline, text.detail}) {
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(line.front(), rlm) << line.toStdString();
    EXPECT_EQ(line.back(), rlm) << line.toStdString();
  }
  EXPECT_TRUE(text.headline.contains(QStringLiteral("\u2068127.0.0.1\u2069")));
  EXPECT_TRUE(text.detail.contains(QString::fromUtf16(u"\u0661\u0662\u0660")));
  // Other languages are left as they are.
  const ErrorText english =
      describeError(ErrorKind::timeout, {}, L10n(packagedTable("en"), QStringLiteral("en")));
  EXPECT_NE(english.headline.front(), rlm);
}

// Arabic refusals write every figure in its own digits: the bound of a download, a status, the
// seconds waited; only the host keeps its Latin characters.
TEST(ErrorText, ArabicRefusalsWriteTheirFiguresInArabicDigits) {
  const L10n l10n(packagedTable("ar"), QStringLiteral("ar"));
  const QString host = QStringLiteral("panel9.example");
  const struct {
    ErrorKind kind;
    ErrorFacts facts;
    const char16_t* shown;  // in the headline or the line under it
  } cases[] = {
      {ErrorKind::downloadPastBound,
       {host, 0, 300},
       u"\u0623\u0643\u062B\u0631 \u0645\u0646 \u0665 \u062F\u0642\u0627\u0626\u0642"},
      {ErrorKind::serverError, {QString(), 500, 0}, u"(\u0665\u0660\u0660)"},
      {ErrorKind::panelUnavailable, {host, 503, 0}, u"HTTP \u0665\u0660\u0663"},
      {ErrorKind::panelNotAnswering, {host, 0, 45}, u"\u0664\u0665"},
  };
  static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
  for (const auto& c : cases) {
    const ErrorText text = describeError(c.kind, c.facts, l10n);
    const QString both = text.headline + u'\n' + text.detail;
    EXPECT_TRUE(both.contains(QString::fromUtf16(c.shown))) << both.toStdString();
    EXPECT_FALSE(latinDigit.match(QString(both).remove(host)).hasMatch()) << both.toStdString();
  }
}

}  // namespace
