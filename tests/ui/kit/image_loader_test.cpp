/*
 * Exercises the picture size helpers and NetworkImageLoader against a local LoopbackServer that
 * serves scripted answers and counts hits per path. Each fixture test gets a loader whose disk
 * cache sits in a fresh temporary folder and whose body limit is 64 KiB. loadAndWait turns the
 * loader's asynchronous callback into a blocking call by running a local event loop until the
 * answer or a 10 s timer. Server hit counts and the loader's fetch and cache counters show whether
 * a picture came from the network, memory or disk.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <memory>

#include "loopback_server.h"
#include "ui/cover_image.h"
#include "ui/images/image_sizes.h"
#include "ui/images/network_image_loader.h"
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::testkit;

namespace {

// Encodes a solid image of `size` as PNG bytes in memory, so responses carry a real decodable
// picture of known dimensions.
QByteArray pngOf(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A 200 answer carrying a dark cyan PNG, with a Cache-Control header allowing a day of reuse.
ScriptedResponse picture(QSize size = {400, 600}) {
  return ScriptedResponse::text(200, pngOf(size, Qt::darkCyan), "image/png")
      .header("Cache-Control", "max-age=86400");
}

// Loads `url` and waits for its answer (at most 10 s); null on failure or time-out.
QImage loadAndWait(NetworkImageLoader& loader, const QString& url, QSize box) {
  // The callback is bound to `receiver`, which lives in this scope and so outlives loop.exec().
  QObject receiver;
  QImage result;
  QEventLoop loop;
  const bool started = loader.load(url, box, &receiver, [&](const QImage& image) {
    result = image;
    loop.quit();
  });
  // A refused load never calls back, so returning here avoids waiting out the whole 10 s timer.
  if (!started) return {};
  // On time-out the loop quits with `result` still null, which callers read as failure.
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
  loop.exec();
  return result;
}

// Member order matters: `dir` and `server` are built before `loader`, whose initialiser make()
// reads dir.path(); in reverse order the loader is destroyed first.
struct LoaderFixture : ::testing::Test {
  QTemporaryDir dir;
  LoopbackServer server;
  std::unique_ptr<NetworkImageLoader> loader = make();

  std::unique_ptr<NetworkImageLoader> make() {
    NetworkImageLoader::Options options;
    options.diskCacheDir = dir.path() + QStringLiteral("/images");
    // 64 KiB sits well under the 200 KiB bodies used to check refusal of oversized answers.
    options.maxBodyBytes = 64 * 1024;
    return std::make_unique<NetworkImageLoader>(options);
  }
};

}  // namespace

// Cover widths scale by the display ratio and are clamped: 100 at 1.5 gives 150, 20 rises to 64
// and 1000 falls to 720; a zero or infinite width falls back to a fixed size instead.
TEST(ImageSizes, DecodeSizesFollowTheDisplayAndTheirBounds) {
  EXPECT_EQ(ImageSizes::coverWidth(100, 1.5), 150);
  EXPECT_EQ(ImageSizes::coverWidth(20, 1), 64);
  EXPECT_EQ(ImageSizes::coverWidth(1000, 1), 720);
  EXPECT_EQ(ImageSizes::coverWidth(0, 2), 720);
  EXPECT_EQ(ImageSizes::coverWidth(std::numeric_limits<double>::infinity(), 1.5), 540);
  EXPECT_EQ(ImageSizes::poster(120, 180, 2), QSize(240, 360));
  EXPECT_EQ(ImageSizes::poster(std::numeric_limits<double>::infinity(), 10, 1), QSize(180, 64));
  EXPECT_EQ(ImageSizes::poster(900, 1200, 1), QSize(640, 800));
  EXPECT_EQ(ImageSizes::tileLogo(56, 1), QSize(56, 56));
  EXPECT_EQ(ImageSizes::tileLogo(56, 4), QSize(168, 168));
  EXPECT_EQ(ImageSizes::tileLogo(20, 1), QSize(44, 44));
}

TEST(ImageSizes, PicturesAreScaledToCoverTheBoxAndNeverEnlarged) {
  // The smallest scale covering both box sides is taken: 1000x500 into 200x300 needs max(0.2, 0.6)
  // = 0.6, giving 600x300. A zero box height leaves only the width, so 0.25 gives 250x125. A
  // 100x100 picture in a 400x400 box stays 100x100.
  EXPECT_EQ(NetworkImageLoader::decodedSize({1000, 1500}, {200, 300}), QSize(200, 300));
  EXPECT_EQ(NetworkImageLoader::decodedSize({1000, 500}, {200, 300}), QSize(600, 300));
  EXPECT_EQ(NetworkImageLoader::decodedSize({1000, 500}, {250, 0}), QSize(250, 125));
  EXPECT_EQ(NetworkImageLoader::decodedSize({100, 100}, {400, 400}), QSize(100, 100));
}

TEST(NetworkImageLoader, OnlyNonBlankHttpAddressesAreFetched) {
  const struct {
    const char* url;
    bool fetchable;
  } cases[] = {{"", false},
               {"   ", false},
               {"file:///etc/passwd", false},
               {"qrc:/images/brand/app_icon.png", false},
               {"data:image/png;base64,AAAA", false},
               {"ftp://127.0.0.1/a.png", false},
               {"http://", false},
               {"http://127.0.0.1/a.png", true},
               {"  HTTPS://127.0.0.1/a.png ", true}};
  // Only http or https addresses with a host pass; surrounding spaces and an upper-case scheme are
  // accepted.
  for (const auto& c : cases)
    EXPECT_EQ(NetworkImageLoader::isFetchable(QString::fromUtf8(c.url)), c.fetchable) << c.url;
}

TEST_F(LoaderFixture, UnsafeOrBlankAddressesStartNothing) {
  QObject receiver;
  for (const char* url : {"", "  ", "file:///etc/hosts", "qrc:/x.png"})
    EXPECT_FALSE(loader->load(QString::fromUtf8(url), {100, 100}, &receiver, [](const QImage&) {}));
  EXPECT_EQ(loader->activeFetches(), 0);

  // A CoverImage with a blank address, even once shown, must start no request.
  CoverImage blank(QStringLiteral("   "));
  blank.resize(200, 100);
  blank.show();
  EXPECT_FALSE(blank.requested());
  EXPECT_EQ(loader->activeFetches(), 0);
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LoaderFixture, DecodesAtTheAskedSizeAndServesRepeatsFromMemory) {
  server.route("/p.png", picture({400, 600}));
  const QString url = server.base() + QStringLiteral("/p.png");
  const QImage first = loadAndWait(*loader, url, {100, 150});
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), QSize(100, 150));
  const QImage again = loadAndWait(*loader, url, {100, 150});
  EXPECT_EQ(again.size(), QSize(100, 150));
  // One server hit with two answers shows the repeat came from the memory cache.
  EXPECT_EQ(server.hits("/p.png"), 1);
  EXPECT_EQ(loader->cachedCount(), 1);
}

TEST_F(LoaderFixture, TheDiskCacheServesAFreshLoaderWithoutANewRequest) {
  server.route("/d.png", picture());
  const QString url = server.base() + QStringLiteral("/d.png");
  ASSERT_FALSE(loadAndWait(*loader, url, {100, 150}).isNull());
  // Assigning destroys the old loader; the new one reuses the same disk folder, so the one hit
  // below proves a disk read.
  loader = make();  // an empty memory cache over the same folder
  ASSERT_FALSE(loadAndWait(*loader, url, {100, 150}).isNull());
  EXPECT_EQ(server.hits("/d.png"), 1);
}

TEST_F(LoaderFixture, TwoWidgetsAskingForOneAddressShareOneRequest) {
  ScriptedResponse slowish = picture();
  // The 150 ms delay keeps the first fetch in flight when the second load arrives, so both join
  // it.
  slowish.delayMs = 150;
  server.route("/s.png", slowish);
  const QString url = server.base() + QStringLiteral("/s.png");
  QObject a;
  QObject b;
  int answers = 0;
  QEventLoop loop;
  auto done = [&](const QImage& image) {
    EXPECT_FALSE(image.isNull());
    if (++answers == 2) loop.quit();
  };
  ASSERT_TRUE(loader->load(url, {100, 150}, &a, done));
  ASSERT_TRUE(loader->load(url, {100, 150}, &b, done));
  EXPECT_EQ(loader->activeFetches(), 1);
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(server.hits("/s.png"), 1);
}

TEST_F(LoaderFixture, ARequestWhoseWidgetWentAwayIsDroppedAndAborted) {
  server.route("/gone.png", ScriptedResponse::hang(5000));
  auto receiver = std::make_unique<QObject>();
  bool called = false;
  ASSERT_TRUE(loader->load(server.base() + QStringLiteral("/gone.png"), {10, 10}, receiver.get(),
                           [&](const QImage&) { called = true; }));
  EXPECT_EQ(loader->activeFetches(), 1);
  // Destroying the receiver aborts the fetch at once: the count drops with no loop run, and the
  // callback never fires.
  receiver.reset();
  EXPECT_EQ(loader->activeFetches(), 0);
  EXPECT_FALSE(called);
}

TEST_F(LoaderFixture, OversizedBodiesAndBrokenPicturesAreRefused) {
  // The bodies fail differently: one announces a length over the limit, one streams with no
  // length, one is not a picture, one is a 404. None may be cached.
  server.route("/big.png", ScriptedResponse::text(200, QByteArray(200 * 1024, 'x'), "image/png"));
  ScriptedResponse unannounced = ScriptedResponse::text(200, QByteArray(200 * 1024, 'x'));
  unannounced.noContentLength = true;
  server.route("/stream.png", unannounced);
  server.route("/junk.png", ScriptedResponse::text(200, "not a picture", "image/png"));
  server.route("/missing.png", ScriptedResponse::text(404, "no"));
  for (const char* path : {"/big.png", "/stream.png", "/junk.png", "/missing.png"})
    EXPECT_TRUE(loadAndWait(*loader, server.base() + QString::fromUtf8(path), {50, 50}).isNull())
        << path;
  EXPECT_EQ(loader->cachedCount(), 0);
}

TEST_F(LoaderFixture, ASlowHostDoesNotHoldUpOthers) {
  // The slow route hangs for 8 s while loadAndWait's time-out is 10 s, so the fast picture must
  // arrive alongside it.
  server.route("/slow.png", ScriptedResponse::hang(8000));
  server.route("/fast.png", picture());
  QObject slowReceiver;
  bool slowAnswered = false;
  ASSERT_TRUE(loader->load(server.base() + QStringLiteral("/slow.png"), {50, 50}, &slowReceiver,
                           [&](const QImage&) { slowAnswered = true; }));
  // The UI thread keeps running its loop: a fast picture arrives while the slow one hangs.
  EXPECT_FALSE(loadAndWait(*loader, server.base() + QStringLiteral("/fast.png"), {50, 75}).isNull());
  EXPECT_FALSE(slowAnswered);
}

TEST(NetworkImageLoaderCache, KeepsAtMostItsCountAndBytes) {
  LoopbackServer server;
  server.fallback([](const RecordedRequest&) { return picture({40, 40}); });
  NetworkImageLoader::Options options;
  options.maxImages = 3;
  // The byte cap fits exactly three 40x40 pictures at 4 bytes per pixel (19200 bytes); after six
  // loads only the newest remain, so 5.png stays and 0.png is gone.
  options.maxBytes = 40 * 40 * 4 * 3;
  NetworkImageLoader loader(options);
  for (int i = 0; i < 6; ++i)
    ASSERT_FALSE(
        loadAndWait(loader, server.base() + QStringLiteral("/%1.png").arg(i), {40, 40}).isNull());
  EXPECT_EQ(loader.cachedCount(), 3);
  EXPECT_LE(loader.cachedBytes(), options.maxBytes);
  EXPECT_TRUE(loader.cached(server.base() + QStringLiteral("/5.png"), {40, 40}).has_value());
  EXPECT_FALSE(loader.cached(server.base() + QStringLiteral("/0.png"), {40, 40}).has_value());
}
