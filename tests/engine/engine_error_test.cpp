#include "engine/engine_error.h"

#include <gtest/gtest.h>

#include <QFile>

#include "engine/engine_exception.h"

using namespace orvane;

namespace {

// libmpv's own sentences, as its log lines and error strings read, and the engine's refusals:
// each names a kind, and the status it gives is kept as a fact.
TEST(EngineError, EachEngineSentenceNamesItsKind) {
  const struct {
    const char* sentence;
    ErrorKind kind;
    int status;
  } cases[] = {
      {"HTTP error 403 Forbidden", ErrorKind::streamForbidden, 403},
      {"HTTP error 401 Unauthorized", ErrorKind::streamUnauthorized, 401},
      {"HTTP error 404 Not Found", ErrorKind::streamNotFound, 404},
      {"HTTP error 503 Service Unavailable", ErrorKind::streamOpen, 503},
      {"HTTP error 502 Bad Gateway", ErrorKind::serverError, 502},
      {"Failed to recognize file format.", ErrorKind::streamFormat, 0},
      {"unrecognized file format", ErrorKind::streamFormat, 0},
      {"Failed to open http://127.0.0.1:25100/live/u/p/7.ts.", ErrorKind::streamOpen, 0},
      {"loading failed", ErrorKind::streamOpen, 0},
      {"nothing to play", ErrorKind::streamOpen, 0},
      {"no audio or video data played", ErrorKind::streamFormat, 0},
      {"Failed to initialize a decoder for codec 'hevc'.", ErrorKind::streamFormat, 0},
      {"audio output initialization failed", ErrorKind::soundDevice, 0},
      {"This stream address is not supported", ErrorKind::streamAddress, 0},
      {"No protocol handler found to open URL rtsp://127.0.0.1/x", ErrorKind::streamAddress, 0},
      {"Connection refused", ErrorKind::connectionRefused, 0},
      {"tcp: Connection timed out", ErrorKind::timeout, 0},
      {"Failed to resolve hostname nowhere.invalid", ErrorKind::hostNotFound, 0},
      {"tls: Certificate verification failed", ErrorKind::tls, 0},
      // Words of no kind the app knows.
      {"video output initialization failed", ErrorKind::streamFailed, 0},
      {"Broken frame", ErrorKind::streamFailed, 0},
      {"", ErrorKind::streamFailed, 0},
  };
  for (const auto& c : cases) {
    const EngineError e = EngineError::ofSentence(QString::fromUtf8(c.sentence));
    EXPECT_EQ(e.kind, c.kind) << c.sentence;
    EXPECT_EQ(e.facts.status, c.status) << c.sentence;
  }
}

// Ports and paths are full of numbers: an address in a sentence decides nothing.
TEST(EngineError, NumbersInsideAnAddressAreNotStatuses) {
  const struct {
    const char* sentence;
    ErrorKind kind;
  } cases[] = {
      {"Error opening http://127.0.0.1:40123/live/u/p/7.ts", ErrorKind::streamFailed},
      {"Failed to open http://127.0.0.1:4031/movie/403.mkv", ErrorKind::streamOpen},
      {"Stream ends at http://h:4010/401/x.ts", ErrorKind::streamFailed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EngineError::ofSentence(QString::fromUtf8(c.sentence)).kind, c.kind) << c.sentence;
}

// A failure raised with a kind keeps it; any other is read as a sentence. The address adds its
// scheme and host, never its path or query.
TEST(EngineError, ARefusalKeepsItsKindAndTheAddressGivesTheFacts) {
  const EngineError refused =
      EngineError::ofException(std::make_exception_ptr(EngineException(QStringLiteral("Refused"),
                                                                       ErrorKind::streamAddress)))
          .about(QStringLiteral("rtsp://127.0.0.1:554/live/secret?token=x"));
  EXPECT_EQ(refused.kind, ErrorKind::streamAddress);
  EXPECT_EQ(refused.facts.host, QStringLiteral("rtsp://127.0.0.1"));
  const EngineError plain =
      EngineError::ofException(std::make_exception_ptr(std::runtime_error("HTTP error 404")));
  EXPECT_EQ(plain.kind, ErrorKind::streamNotFound);
  EXPECT_EQ(EngineError::ofException(nullptr).kind, ErrorKind::streamFailed);

  const L10n en({{"player_err_address", "This kind of address cannot be played."}}, "en");
  const ErrorText text = refused.describe(en);
  EXPECT_EQ(text.headline, QStringLiteral("This kind of address cannot be played."));
  EXPECT_TRUE(text.detail.contains(QStringLiteral("rtsp://127.0.0.1")))
      << text.detail.toStdString();
  EXPECT_FALSE(text.detail.contains(QStringLiteral("secret")));
  EXPECT_FALSE(text.detail.contains(QStringLiteral("554")));
}

// Whatever the engine says, the packaged tables give the viewer a sentence of the viewer's own
// language, and never the engine's English.
TEST(EngineError, NoEngineSentenceReachesTheViewerInEnglish) {
  const QString root = qEnvironmentVariable("ORVANE_TEST_SOURCE_DIR");
  QFile file(root + QStringLiteral("/assets/i18n/tr.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const L10n turkish(parseTranslationTable(file.readAll()), QStringLiteral("tr"));
  for (const char* sentence :
       {"loading failed", "This stream address is not supported", "HTTP error 404 Not Found",
        "Connection refused", "Broken frame", "video output initialization failed"}) {
    const ErrorText text = EngineError::ofSentence(QString::fromUtf8(sentence)).describe(turkish);
    EXPECT_FALSE(text.headline.isEmpty()) << sentence;
    EXPECT_FALSE(text.headline.startsWith(QLatin1String("player_err"))) << sentence;
    EXPECT_FALSE(text.headline.contains(QString::fromUtf8(sentence), Qt::CaseInsensitive))
        << sentence;
  }
}

}  // namespace
