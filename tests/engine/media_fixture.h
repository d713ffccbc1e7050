#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "engine/media_engine.h"
#include "engine/player_session.h"
#include "loopback_server.h"
#include "run_task.h"

namespace orvane::testing {

// A clip that ffmpeg makes at test time: a plain-coloured picture and a tone, as MPEG-TS.
struct Clip {
  int seconds = 4;
  const char* color = "red";
  bool video = true;
  bool audio = true;
  // A second video track of this colour (same size), after the first.
  const char* secondColor = nullptr;
};

// Where the clips of this test run live; removed when the process ends.
inline QTemporaryDir& mediaDir() {
  static QTemporaryDir dir;
  return dir;
}

// The clip's file, made on first use; an empty path when ffmpeg fails.
inline QString clipPath(const Clip& clip) {
  static QHash<QString, QString> made;
  const QString key = QStringLiteral("%1-%2-%3-%4-%5")
                          .arg(clip.seconds)
                          .arg(QString::fromLatin1(clip.color))
                          .arg(clip.video)
                          .arg(clip.audio)
                          .arg(QString::fromLatin1(clip.secondColor ? clip.secondColor : "none"));
  if (made.contains(key)) return made.value(key);
  const QString path = mediaDir().filePath(key + QStringLiteral(".ts"));
  QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                      QStringLiteral("error")};
  const QString seconds = QString::number(clip.seconds);
  if (clip.video)
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("color=c=%1:s=320x180:r=25:d=%2")
                .arg(QString::fromLatin1(clip.color), seconds);
  if (clip.audio)
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds);
  if (clip.secondColor) {
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("color=c=%1:s=320x180:r=25:d=%2")
                .arg(QString::fromLatin1(clip.secondColor), seconds);
    args << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-map")
         << QStringLiteral("2:v") << QStringLiteral("-map") << QStringLiteral("1:a");
  }
  if (clip.video)
    args << QStringLiteral("-c:v") << QStringLiteral("mpeg2video") << QStringLiteral("-g")
         << QStringLiteral("25") << QStringLiteral("-b:v") << QStringLiteral("600k");
  if (clip.audio)
    args << QStringLiteral("-c:a") << QStringLiteral("mp2") << QStringLiteral("-b:a")
         << QStringLiteral("96k");
  args << QStringLiteral("-f") << QStringLiteral("mpegts") << QStringLiteral("-y") << path;
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), args);
  if (!ffmpeg.waitForFinished(60'000) || ffmpeg.exitCode() != 0) return {};
  made.insert(key, path);
  return path;
}

inline QByteArray clipBytes(const Clip& clip) {
  QFile file(clipPath(clip));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline testkit::ScriptedResponse tsResponse(const QByteArray& bytes) {
  return testkit::ScriptedResponse::text(200, bytes, "video/mp2t");
}

// An HLS playlist of one segment of `seconds` named `segment`.
inline testkit::ScriptedResponse hlsResponse(const QByteArray& segment, int seconds = 4) {
  const QByteArray text =
      "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(seconds) +
      "\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:" + QByteArray::number(seconds) + ".0,\n" + segment +
      "\n#EXT-X-ENDLIST\n";
  return testkit::ScriptedResponse::text(200, text, "application/vnd.apple.mpegurl");
}

// The real engine as the app makes it, with sound going nowhere.
inline std::unique_ptr<MediaEngine> quietEngine(const QString& profile = QStringLiteral("normal")) {
  std::unique_ptr<MediaEngine> engine = PlayerSession::createPlayer(profile);
  testkit::runTask(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
  return engine;
}

// The real engine as the app makes it, on a sound device that does not exist: as on a machine
// without any.
inline std::unique_ptr<MediaEngine> engineWithoutSoundDevice() {
  std::unique_ptr<MediaEngine> engine = PlayerSession::createPlayer();
  testkit::runTask(engine->setProperty(QStringLiteral("ao"), QStringLiteral("alsa")));
  testkit::runTask(engine->setProperty(QStringLiteral("audio-device"),
                                       QStringLiteral("alsa/orvane-no-such-device")));
  return engine;
}

// Whether the colour at the image's centre is near `expected`.
inline bool centreLooksLike(const QImage& image, QColor expected) {
  if (image.isNull()) return false;
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(c.red() - expected.red()) < 40 && std::abs(c.green() - expected.green()) < 40 &&
         std::abs(c.blue() - expected.blue()) < 40;
}

// Fixture of the tests on real libmpv: a loopback server serving generated clips.
class RealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(clipPath({}).isEmpty()) << "ffmpeg could not make the test clip";
  }
  QString url(const QString& path) const { return server.url(path).toString(); }

  testkit::LoopbackServer server;
};

}  // namespace orvane::testing
