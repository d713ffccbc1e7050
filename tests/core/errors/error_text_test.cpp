#include "core/errors/error_text.h"

#include <QFile>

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
      for (const char* fact : {"{host}", "{status}"})
        EXPECT_EQ(table.value(key).contains(QLatin1String(fact)),
                  en.value(key).contains(QLatin1String(fact)))
            << language << " " << key.toStdString();
    }
  }
}

TEST(ErrorText, TheHeadlineFollowsTheKindAndTheMessageIsTheDetail) {
  const L10n l10n({{QStringLiteral("error_timeout"), QStringLiteral("Zu langsam")},
                   {QStringLiteral("error_panel_not_answering"), QStringLiteral("{host} schweigt")},
                   {QStringLiteral("error_server_status"), QStringLiteral("Fehler {status}")},
                   {QStringLiteral("error_generic"), QStringLiteral("Etwas ging schief")}});
  const auto of = [&](auto failure) {
    return describeError(std::make_exception_ptr(failure), l10n);
  };
  const struct {
    ErrorText got;
    ErrorText expected;
  } cases[] = {
      // The words of the message play no part; only the kind does.
      {of(NetworkException(QStringLiteral("Invalid username"), ErrorKind::timeout)),
       {QStringLiteral("Zu langsam"), QStringLiteral("Invalid username")}},
      {of(NetworkException(QStringLiteral("No answer in 300 s"), ErrorKind::panelNotAnswering,
                           {QStringLiteral("panel.example"), 0})),
       {QStringLiteral("panel.example schweigt"), QStringLiteral("No answer in 300 s")}},
      // Without the host it names, the plainer time-out text stands in.
      {of(NetworkException(QStringLiteral("x"), ErrorKind::panelNotAnswering)),
       {QStringLiteral("Zu langsam"), QStringLiteral("x")}},
      {of(NetworkException(QStringLiteral("Server error (500)"), ErrorKind::serverError,
                           {QString(), 500})),
       {QStringLiteral("Fehler 500"), QStringLiteral("Server error (500)")}},
      {of(HttpException(HttpFailureKind::ReceiveTimeout, QStringLiteral("Waiting timed out"))),
       {QStringLiteral("Zu langsam"), QStringLiteral("Waiting timed out")}},
      {of(std::runtime_error("step: database or disk is full")),
       {QStringLiteral("Etwas ging schief"), QStringLiteral("step: database or disk is full")}},
      // A message that says no more than the headline is not repeated.
      {of(AuthException(QStringLiteral("Zu langsam"), ErrorKind::timeout)),
       {QStringLiteral("Zu langsam"), QString()}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.headline, c.expected.headline);
    EXPECT_EQ(c.got.detail, c.expected.detail);
  }
  EXPECT_EQ(errorKindOf(std::make_exception_ptr(AuthException(QStringLiteral("m")))),
            ErrorKind::wrongCredentials);
  EXPECT_EQ(errorKindOf({}), ErrorKind::unknown);
}

}  // namespace
