#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <boost/json/fwd.hpp>

#include <memory>
#include <optional>

namespace orvane {

// One decoded panel answer. Panels wrap their JSON in warnings, HTML and byte-order marks, so the
// decoding is tolerant; the parsed document is kept whole for the mappers to read in one pass.
class XtreamJson {
 public:
  enum class Kind { None, Object, Array, Other };

  XtreamJson();
  ~XtreamJson();
  XtreamJson(XtreamJson&&) noexcept;
  XtreamJson& operator=(XtreamJson&&) noexcept;

  // A panel body. Throws ParseException, AuthException or NetworkException for bodies that hold
  // no JSON value.
  static XtreamJson decodeText(QByteArrayView body);
  // A relayed answer: maps and lists as they are, anything else read as a body text.
  static XtreamJson fromValue(const boost::json::value& value);
  // The first balanced JSON object or array in the text, or none.
  static std::optional<QByteArrayView> extractJsonBlob(QByteArrayView text);

  Kind kind() const;
  bool isNone() const { return kind() == Kind::None; }
  bool isObject() const { return kind() == Kind::Object; }
  bool isArray() const { return kind() == Kind::Array; }
  // The value in Boost.JSON form (null for none); meant for small answers such as the login.
  boost::json::value toValue() const;

  struct Document;
  const Document* document() const { return doc_.get(); }

 private:
  explicit XtreamJson(std::unique_ptr<Document> doc);
  std::unique_ptr<Document> doc_;
};

}  // namespace orvane
