/*
 * Seals and opens box values with AES-256-GCM through OpenSSL's EVP interface, using a fresh
 * context for each call. seal writes a random 12-byte nonce, the ciphertext and the 16-byte tag
 * into one buffer. open splits such a buffer and passes the pieces to openInPlace, which decrypts
 * and checks the tag. Any failure to open becomes a SealedValueException.
 */
#include "storage/box_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <memory>

#include "storage/box_exception.h"

namespace orvane {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
  // The unique_ptr's deleter frees the context on every way out, including a throw.
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw BoxException("cipher context unavailable");
  return ctx;
}

const unsigned char* bytes(const QByteArray& a) {
  return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* bytes(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }

}  // namespace

BoxCipher::BoxCipher(QByteArray key) : key_(std::move(key)) {
  // AES-256 needs exactly 32 key bytes, so any other length is refused here rather than at the
  // first seal.
  if (key_.size() != kKeySize) throw BoxException("box key must be 32 bytes");
}

bool BoxCipher::operator==(const BoxCipher& other) const {
  // The sizes are compared first because CRYPTO_memcmp reads key_.size() bytes of both keys. Its
  // running time does not depend on where the bytes differ.
  return key_.size() == other.key_.size() &&
         CRYPTO_memcmp(key_.constData(), other.key_.constData(), key_.size()) == 0;
}

QByteArray BoxCipher::seal(const QByteArray& plain, const QByteArray& associated) const {
  // GCM ciphertext is as long as the plain value. For example, 100 plain bytes give 128 bytes: the
  // nonce at 0–11, the ciphertext at 12–111 and the tag at 112–127.
  QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
  unsigned char* nonce = bytes(out);
  // Each seal draws a new nonce, so sealing the same value twice gives different bytes.
  if (RAND_bytes(nonce, kNonceSize) != 1) throw BoxException("no random nonce");
  CipherContext ctx = newContext();
  int len = 0;
  // The associated data goes in with a null output, so it is authenticated but not encrypted.
  // Final writes nothing for GCM, and the tag lands right after the ciphertext.
  bool ok =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key_), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(associated), int(associated.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nonce + kNonceSize, &len, bytes(plain), int(plain.size())) ==
          1 &&
      EVP_EncryptFinal_ex(ctx.get(), nonce + kNonceSize + len, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          nonce + kNonceSize + plain.size()) == 1;
  if (!ok) throw BoxException("sealing a value failed");
  return out;
}

QByteArray BoxCipher::open(const QByteArray& sealed, const QByteArray& associated) const {
  // Fewer bytes than a nonce and a tag cannot have come from seal.
  if (sealed.size() < kNonceSize + kTagSize) throw SealedValueException();
  const qsizetype plainSize = sealed.size() - kNonceSize - kTagSize;
  // Only the ciphertext is copied, and openInPlace turns that copy into the plain value.
  QByteArray plain = sealed.mid(kNonceSize, plainSize);
  openInPlace(plain.data(), plainSize, sealed.constData(),
              sealed.constData() + kNonceSize + plainSize, associated);
  return plain;
}

void BoxCipher::openInPlace(char* text, qsizetype size, const char* nonce, const char* tag,
                            const QByteArray& associated) const {
  unsigned char tagCopy[kTagSize];
  // The tag is copied into a local array because the tag control call takes a non-const pointer.
  std::memcpy(tagCopy, tag, kTagSize);
  auto* data = reinterpret_cast<unsigned char*>(text);
  CipherContext ctx = newContext();
  int len = 0;
  int tail = 0;
  // In place: GCM is a stream mode, so output and input may be the same buffer.
  bool ok =
      size <= qsizetype(INT_MAX) &&
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key_),
                         reinterpret_cast<const unsigned char*>(nonce)) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(associated), int(associated.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), data, &len, data, int(size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tagCopy) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), data + len, &tail) == 1;
  if (!ok) throw SealedValueException();
}

}  // namespace orvane
