// Panel list answers: a body read in slices, the same body read as one document, and the answer
// passed on by the relay must give the same records or the same failure.

#include <QByteArray>

#include "data/catalog/xtream_json.h"
#include "data/catalog/xtream_mapping.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

// Small slices, so that inputs of a few kilobytes are cut as megabyte bodies are.
constexpr qsizetype kSlice = 64;

template <typename FromBody, typename FromAnswer>
void agree(const char* kind, const QByteArray& body, FromBody fromBody, FromAnswer fromAnswer) {
  const std::string sliced = fuzz::outcome([&] { return fuzz::text(fromBody(body, kSlice)); });
  const std::string whole =
      fuzz::outcome([&] { return fuzz::text(fromBody(body, XtreamMapping::kSliceBytes)); });
  const std::string document =
      fuzz::outcome([&] { return fuzz::text(fromAnswer(XtreamJson::decodeText(body))); });
  fuzz::expectSame(kind, sliced, whole);
  fuzz::expectSame(kind, whole, document);
  // The relay hands the decoded value on; it must map as the panel's own body does.
  const std::optional<XtreamJson> decoded = fuzz::relayable(body);
  if (!decoded) return;
  const std::string relayed = fuzz::outcome(
      [&] { return fuzz::text(fromAnswer(XtreamJson::fromValue(decoded->toValue()))); });
  fuzz::expectSame(kind, document, relayed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  agree(
      "live channels", body,
      [](QByteArray b, qsizetype s) { return XtreamMapping::liveStreams(std::move(b), s); },
      [](const XtreamJson& a) { return XtreamMapping::liveStreams(a); });
  agree(
      "movies", body,
      [](QByteArray b, qsizetype s) { return XtreamMapping::vodStreams(std::move(b), s); },
      [](const XtreamJson& a) { return XtreamMapping::vodStreams(a); });
  agree(
      "series", body,
      [](QByteArray b, qsizetype s) { return XtreamMapping::series(std::move(b), s); },
      [](const XtreamJson& a) { return XtreamMapping::series(a); });
  agree(
      "categories", body,
      [](QByteArray b, qsizetype s) { return XtreamMapping::categories(std::move(b), true, s); },
      [](const XtreamJson& a) { return XtreamMapping::categories(a, true); });
  return 0;
}
