// What reaches the phone portal from the network: a request read in one piece and the same bytes
// read as they trickle in come out the same, the head and body caps hold, and a submission is
// either refused or a payload of the kind it says, whose addresses are web addresses.

#include <QByteArray>
#include <QUrl>

#include "core/utils/web_address.h"
#include "services/auth/portal_request_reader.h"
#include "services/auth/portal_submission.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

constexpr qint64 kMaxBody = 16 * 1024;

std::string text(const PortalRequestReader& r) {
  switch (r.state()) {
    case PortalRequestReader::State::reading:
      return "reading";
    case PortalRequestReader::State::refused:
      return "refused " + std::to_string(r.refusalStatus()) + " " + fuzz::utf8(r.refusalKey());
    case PortalRequestReader::State::complete: {
      const PortalRequest& q = r.request();
      return "complete " + q.method.toStdString() + " " + q.path.toStdString() + " ? " +
             q.query.toStdString() + " body " + q.body.toStdString();
    }
  }
  return {};
}

void checkAddress(const char* what, const std::optional<QString>& address) {
  if (!address || address->isEmpty()) return;
  const QString scheme = AddressReading::schemeOf(*address);
  if (scheme.isEmpty()) return;  // no address at all ("plainword"): kept as typed
  fuzz::expectTrue(what, AddressReading::isWebScheme(scheme), fuzz::utf8(*address));
  fuzz::expectTrue(what, !QUrl(*address, QUrl::TolerantMode).host().isEmpty(),
                   fuzz::utf8(*address));
}

void checkNotZoned(const std::optional<QString>& address) {
  if (address)
    fuzz::expectTrue("an accepted address names a zoned host",
                     !AddressReading::hasZonedHost(*address), fuzz::utf8(*address));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  // The first byte says how the rest trickles in.
  const qsizetype step = 1 + data[0] % 97;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

  PortalRequestReader whole(kMaxBody);
  whole.feed(bytes);
  PortalRequestReader pieces(kMaxBody);
  for (qsizetype at = 0; at < bytes.size(); at += step)
    pieces.feed(bytes.mid(at, step));
  fuzz::expectSame("whole and trickled reads disagree", text(whole), text(pieces));

  if (whole.state() == PortalRequestReader::State::complete) {
    const PortalRequest& q = whole.request();
    const qsizetype head = bytes.indexOf("\r\n\r\n");
    fuzz::expectTrue("a head over the cap was read",
                     head >= 0 && head + 4 <= PortalRequestReader::kMaxHeadBytes);
    fuzz::expectTrue("a body over the cap was read", q.body.size() <= kMaxBody);

    // Every body is tried as a submission, whatever the path: the reading must hold for all.
    const PortalSubmission s = readPortalSubmission(q.body);
    fuzz::expectTrue("neither a payload nor a reason", s.payload.has_value() == s.error.isEmpty());
    if (s.payload) {
      const TvPortalPayload& p = *s.payload;
      fuzz::expectTrue("a payload without a name", !p.name.isEmpty());
      if (p.type == PlaylistType::xtream) {
        fuzz::expectTrue("a panel payload with a playlist address", !p.m3uUrl.has_value());
      } else {
        fuzz::expectTrue("a playlist payload of another kind", p.type == PlaylistType::m3uUrl);
        fuzz::expectTrue("a playlist payload with panel fields",
                         !p.host && !p.username && !p.password);
      }
      checkAddress("a panel address that is no web address", p.host);
      checkAddress("a playlist address that is no web address", p.m3uUrl);
      checkNotZoned(p.host);
      checkNotZoned(p.m3uUrl);
    }
  }
  return 0;
}
