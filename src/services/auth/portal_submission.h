#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "services/auth/tv_portal_payload.h"

namespace orvane {

// What the portal makes of a submitted form: the payload, or why it was refused.
struct PortalSubmission {
  // Stable names of some refusals, for the phone to tell them in its own language.
  static constexpr const char* kNotWebAddress = "portal_error_not_web_address";
  static constexpr const char* kNoAddress = "portal_error_no_address";
  // The text every sign-in form shows for an IPv6 host with a zone.
  static constexpr const char* kZonedAddress = "error_zoned_address";

  std::optional<TvPortalPayload> payload;
  QString error;  // set when there is no payload: the translation key of the reason
};

// Reads the body of POST "/api/submit": a JSON object in strict UTF-8 with the page's keys
// ("type", "name", "host", "username", "password", "m3uUrl", "quickLink"), every one optional.
// A quick link is a panel account only when it carries both panel credentials or the form's
// user name and password fill what it lacks; any other link is an M3U address. Addresses reach
// the HTTP client and the player, so only web addresses are taken: a text that names another
// scheme is refused (also as a panel's server address), and one that names none reads as
// "http://" followed by the text when it is an address; an IPv6 host with a zone is refused as
// the TV's forms refuse it. A form with no address at all (no
// server, no playlist) is refused too: there is nothing to sign in to. The name is made safe as
// every outside name is (outsideName). Never throws.
PortalSubmission readPortalSubmission(const QByteArray& body);

}  // namespace orvane
