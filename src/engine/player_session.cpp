/*
 * Makes and tunes media engines. createPlayer sets the process locale once and makes an MpvEngine
 * with the buffer profile's demuxer cache limit; configureNative then gives that engine the
 * ordered property table of nativeProperties, one awaited set at a time. The table differs for
 * live and on-demand streams, and byProfile picks profile-dependent values. effectiveVolume maps
 * slider and boost to engine volume, and friendlyError turns engine text into the viewer's
 * headline.
 */
#include "engine/player_session.h"

#include <QPointer>

#include <clocale>

#include "engine/engine_error.h"
#include "engine/mpv_engine.h"

namespace orvane {

namespace {

// Sent as the user agent of every request the engine makes; it is the first entry of every
// property table.
constexpr const char* kUserAgent = "VLC/3.0.20 LibVLC/3.0.20";

// The value of the profile's column: low, normal (anything else) or high.
QString byProfile(const QString& profile, const char* low, const char* normal, const char* high) {
  if (profile == u"low") return QString::fromLatin1(low);
  if (profile == u"high") return QString::fromLatin1(high);
  return QString::fromLatin1(normal);
}

}  // namespace

void PlayerSession::ensureEngineInitialized() {
  // A function-local static is initialised once, even with calls from several threads, so the
  // locale is set only on the first call.
  static const bool done = [] {
    // libmpv refuses to start unless numbers are read and written the C way; Qt set the
    // environment's locale when the application started.
    std::setlocale(LC_NUMERIC, "C");
    return true;
  }();
  Q_UNUSED(done);
}

qint64 PlayerSession::bufferBytesFor(const QString& profile) {
  if (profile == u"low") return 16777216;
  if (profile == u"high") return 134217728;
  return 67108864;
}

std::unique_ptr<MediaEngine> PlayerSession::createPlayer(const QString& bufferProfile) {
  ensureEngineInitialized();
  return MpvEngine::create(bufferBytesFor(bufferProfile));
}

PlayerSession::PropertyTable PlayerSession::nativeProperties(bool live, bool softDecode,
                                                             const QString& profile) {
  auto q = [](const char* text) { return QString::fromLatin1(text); };
  PropertyTable table = {
      {q("user-agent"), q(kUserAgent)},
      {q("tls-verify"), q("yes")},
      {q("network-timeout"), live ? q("15") : q("30")},
      {q("demuxer-readahead-secs"),
       live ? byProfile(profile, "3", "4", "7") : byProfile(profile, "2", "5", "8")},
      {q("cache"), q("yes")},
      {q("cache-secs"),
       live ? byProfile(profile, "5", "8", "15") : byProfile(profile, "3", "20", "40")},
      {q("demuxer-lavf-analyzeduration"), live ? q("1") : q("3")},
      {q("demuxer-lavf-probesize"), live ? q("1000000") : q("2500000")},
  };
  // The engine keeps one demuxer option value, and each open's value replaces the whole of it.
  const QString whitelist = q(kProtocolWhitelist);
  // Live streams do not pause to refill the cache, and their demuxer limit overrides the one set
  // at creation: "low" gives 12582912 bytes (12 MiB) against the 16 MiB of bufferBytesFor.
  if (live) {
    table += PropertyTable{
        {q("cache-pause"), q("no")},
        {q("cache-pause-initial"), q("no")},
        {q("demuxer-max-bytes"), byProfile(profile, "12582912", "33554432", "50331648")},
        {q("demuxer-max-back-bytes"), q("16777216")},
        {q("demuxer-lavf-o"),
         whitelist + q(",reconnect=1,reconnect_streamed=1,reconnect_delay_max=5")},
        {q("framedrop"), q("vo")},
        {q("video-sync"), q("audio")},
        {q("interpolation"), q("no")},
        {q("video-latency-hacks"), q("no")},
        {q("audio-buffer"), q("0.4")},
    };
  } else {
    // On-demand streams are forced seekable and get a fixed 64000000-byte demuxer limit, whatever
    // the profile.
    table += PropertyTable{
        {q("force-seekable"), q("yes")},
        {q("demuxer-seekable-cache"), q("yes")},
        {q("demuxer-lavf-o"),
         whitelist + q(",seekable=1,reconnect=1,reconnect_streamed=1,reconnect_delay_max=5")},
        {q("hr-seek"), q("no")},
        {q("demuxer-max-bytes"), q("64000000")},
        {q("demuxer-max-back-bytes"), q("32000000")},
    };
  }
  // The table is a list applied in order, so these two come last for both kinds of stream.
  table += PropertyTable{
      {q("hwdec"), softDecode ? q("no") : q("auto-copy")},
      {q("volume-max"), q("200")},
  };
  return table;
}

QCoro::Task<void> PlayerSession::configureNative(MediaEngine& player, bool live, bool softDecode,
                                                 QString bufferProfile) {
  const PropertyTable table = nativeProperties(live, softDecode, bufferProfile);
  QPointer<MediaEngine> engine(&player);
  try {
    for (const auto& [name, value] : table) {
      // The QPointer becomes null when the engine is destroyed while a set is awaited, so the loop
      // stops before touching it.
      if (!engine) co_return;
      co_await engine->setProperty(name, value);
    }
  } catch (...) {
    // The first refused property ends the call; those set so far stay.
  }
}

double PlayerSession::effectiveVolume(int boostPercent, double volume) {
  // Written as a negation so that NaN, which compares false, gives 0 along with zero and negative
  // volumes.
  if (!(volume > 0)) return 0;
  const int boost = std::clamp(boostPercent, 100, 200);
  // Example: volume 80 with boost 150 gives 80*150/100 = 120; a boost of 300 is clamped to 200,
  // giving 160; volume 150 with boost 200 gives 300, clamped to 200.
  return std::clamp(volume * boost / 100.0, 0.0, 200.0);
}

QString PlayerSession::friendlyError(const QString& text, const L10n& l10n) {
  return EngineError::ofSentence(text).describe(l10n).headline;
}

}  // namespace orvane
