/*
 * Tests the settings actions: dotted version comparison, the update check against a loopback
 * server, building the support link with a greeting, and counting stored dead-stream keys for a
 * playlist.
 */
#include "state/settings/settings_actions.h"

#include <QUrlQuery>

#include "loopback_server.h"
#include "run_task.h"

using namespace orvane;
using orvane::testkit::runTask;
using orvane::testkit::LoopbackServer;
using orvane::testkit::ScriptedResponse;

namespace {

TEST(SettingsActions, OnlyANewerDottedVersionIsNewer) {
  struct Case {
    const char* candidate;
    const char* installed;
    bool newer;
  };
  // Parts compare as numbers, so 1.10.0 beats 1.9.0; a missing part equals zero, but an extra
  // nonzero part is newer; an empty or non-numeric candidate is never newer, and surrounding
  // spaces are trimmed.
  const Case cases[] = {
      {"1.2.0", "1.1.9", true},  {"1.10.0", "1.9.0", true}, {"1.2", "1.2.0", false},
      {"1.2.0.1", "1.2", true},  {"1.1.0", "1.2.0", false}, {"1.2.0", "1.2.0", false},
      {"", "1.0.0", false},      {"2.x", "1.0.0", false},   {" 2.0.0 ", "1.0.0", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.candidate), QString::fromLatin1(c.installed)), c.newer)
        << c.candidate << " vs " << c.installed;
}

TEST(SettingsActions, TheUpdateCheckOffersOnlyANewerVersionAndReportsFailures) {
  LoopbackServer site;
  struct Case {
    const char* name;
    ScriptedResponse feed;
    UpdateCheck::Kind kind;
  };
  // The feed is read under the "windows" key; a feed without it counts as up to date, while
  // non-JSON, a JSON array or a 500 status count as failed.
  const Case cases[] = {
      {"equal", ScriptedResponse::json(R"({"windows":"1.4.0"})"), UpdateCheck::Kind::upToDate},
      {"older", ScriptedResponse::json(R"({"windows":"1.3.9"})"), UpdateCheck::Kind::upToDate},
      {"missing", ScriptedResponse::json(R"({"android":"9.0"})"), UpdateCheck::Kind::upToDate},
      {"newer", ScriptedResponse::json(R"({"windows":"1.10.0"})"), UpdateCheck::Kind::available},
      {"not json", ScriptedResponse::text(200, "<html>"), UpdateCheck::Kind::failed},
      {"array", ScriptedResponse::json("[1]"), UpdateCheck::Kind::failed},
      {"server error", ScriptedResponse::text(500, "down"), UpdateCheck::Kind::failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same server is rerouted each round, so every case hits one address.
    site.route("/downloads/versions.json", c.feed);
    const UpdateCheck result = runTask(checkForUpdates(site.base(), QStringLiteral("1.4.0")));
    EXPECT_EQ(result.kind, c.kind);
    if (c.kind == UpdateCheck::Kind::available)
      EXPECT_EQ(result.installerUrl, site.url(QStringLiteral("/downloads/Orvane-Setup.exe")));
    if (c.kind == UpdateCheck::Kind::failed) EXPECT_FALSE(result.failure.isEmpty());
  }
  // A plain-HTTP feed on another computer is refused before any request.
  const UpdateCheck refused = runTask(checkForUpdates(QStringLiteral("http://example.invalid"), "1.0"));
  EXPECT_EQ(refused.kind, UpdateCheck::Kind::failed);
}

TEST(SettingsActions, TheSupportLinkCarriesTheGreetingAndKeepsOtherParameters) {
  const QString builtIn = QStringLiteral("https://help.example/chat");
  const QString greeting = QStringLiteral("Merhaba, Orvane destek.");
  // The configured link keeps its other parameters, and its old text is replaced so only the
  // greeting remains.
  const QUrl configured = supportLinkWithGreeting(
      QStringLiteral("https://chat.example/send?phone=123&text=old&lang=tr"), builtIn, greeting);
  const QUrlQuery query(configured);
  EXPECT_EQ(configured.host(), QStringLiteral("chat.example"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("phone")), QStringLiteral("123"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("lang")), QStringLiteral("tr"));
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("text"), QUrl::FullyDecoded), QStringList{greeting});

  // A missing, empty, javascript: or file: link falls back to the built-in address, which still
  // carries the greeting.
  for (const std::optional<QString>& bad :
       {std::optional<QString>(), std::optional<QString>(QString()),
        std::optional<QString>(QStringLiteral("javascript:alert(1)")),
        std::optional<QString>(QStringLiteral("file:///etc/passwd"))}) {
    const QUrl url = supportLinkWithGreeting(bad, builtIn, greeting);
    EXPECT_EQ(url.host(), QStringLiteral("help.example"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), greeting);
  }
}

TEST(SettingsActions, DeadStreamCounts) {
  const QSet<QString> keys = {"p1|u|a", "p1|i|live|2", "p2|u|a", "|u|x", "|u|y"};
  // Keys begin with the playlist id and "|": p1 owns two, the empty id owns the two with an empty
  // first part, and "p" matches none, so the whole segment must match, not a prefix.
  EXPECT_EQ(deadStreamCountOf(keys, QStringLiteral("p1")), 2);
  EXPECT_EQ(deadStreamCountOf(keys, QString()), 2);
  EXPECT_EQ(deadStreamCountOf(keys, QStringLiteral("p")), 0);
}

}  // namespace
