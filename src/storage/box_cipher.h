#pragma once

#include <QByteArray>

namespace orvane {

// AES-256-GCM sealing of box values. A sealed value is nonce (12 bytes), ciphertext and tag
// (16 bytes); the associated data binds it to its box and key, so values cannot be moved
// between entries unnoticed.
class BoxCipher {
 public:
  static constexpr int kKeySize = 32;
  static constexpr int kNonceSize = 12;
  static constexpr int kTagSize = 16;

  // Throws BoxException unless the key is exactly 32 bytes.
  explicit BoxCipher(QByteArray key);

  const QByteArray& key() const { return key_; }

  QByteArray seal(const QByteArray& plain, const QByteArray& associated) const;
  // Throws BoxException when the value was not sealed under this key and associated data.
  QByteArray open(const QByteArray& sealed, const QByteArray& associated) const;
  // Opens a sealed value whose nonce and tag were read apart, turning `text` (the ciphertext,
  // `size` bytes) into the plain value where it lies, so a large value needs no second buffer.
  void openInPlace(char* text, qsizetype size, const char* nonce, const char* tag,
                   const QByteArray& associated) const;

  bool operator==(const BoxCipher& other) const;

 private:
  QByteArray key_;
};

}  // namespace orvane
