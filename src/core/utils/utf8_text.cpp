#include "core/utils/utf8_text.h"

#include <QStringDecoder>

namespace orvane {

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace orvane
