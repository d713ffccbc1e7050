// The catalogue cache's text: the streaming reader and the map-based readers must accept and
// refuse the same texts and read the same catalogue, and what they read must write and read back
// unchanged.

#include <boost/json.hpp>

#include "fuzz_support.h"
#include "models/catalog_text_reader.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<CatalogSnapshot> read;
  const std::string streamed = fuzz::outcome([&] {
    read = readCatalogText(text);
    return read->toJsonText();
  });
  const std::string mapped = fuzz::outcome([&] {
    const boost::json::value root = boost::json::parse(text);
    if (!root.is_object()) throw std::runtime_error("not an object");
    return CatalogSnapshot::fromJson(root.get_object()).toJsonText();
  });
  // Both refuse, whatever their reasons, or both read the same.
  const bool bothRefuse = streamed.rfind("ok ", 0) != 0 && mapped.rfind("ok ", 0) != 0;
  if (!bothRefuse) fuzz::expectSame("the cache readers disagree", streamed, mapped);
  if (!read) return 0;

  const std::string written = read->toJsonText();
  fuzz::expectSame("a read catalogue does not read back the same", written,
                   fuzz::outcome([&] { return readCatalogText(written).toJsonText(); }).substr(3));
  return 0;
}
