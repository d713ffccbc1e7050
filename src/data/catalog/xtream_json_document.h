#pragma once
// Internal to the Xtream client's sources: simdjson is linked privately into the app library.

#include <simdjson.h>

#include "data/catalog/xtream_json.h"

namespace orvane {

struct XtreamJson::Document {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
};

// The body without surrounding Unicode white space and byte-order marks, decoded only where
// needed (bodies run to many megabytes).
QByteArrayView trimBodyBytes(QByteArrayView body);

// The element in Boost.JSON form, key order and 64-bit integers kept.
boost::json::value toBoostValue(simdjson::dom::element element);

}  // namespace orvane
