#include "storage/box_sealing.h"

#include "storage/box.h"
#include "storage/box_exception.h"
#include "storage/box_store.h"

#include <QUrl>

namespace orvane {

namespace {

// Whether the character after a query value ends it.
bool endsValue(std::string_view text, size_t at) {
  return at >= text.size() || std::string_view("&#\"' \t\r\n<").find(text[at]) != std::string_view::npos;
}

// The secret where an address carries a password: "/secret/", ":secret@" or "=secret" ending
// a query value. One pass over the text per form of the secret.
bool holdsOne(std::string_view text, std::string_view secret) {
  if (secret.empty()) return false;
  for (size_t at = text.find(secret, 1); at != std::string_view::npos;
       at = text.find(secret, at + 1)) {
    const char before = text[at - 1];
    const size_t end = at + secret.size();
    const char after = end < text.size() ? text[end] : '\0';
    if ((before == '/' && after == '/') || (before == ':' && after == '@') ||
        (before == '=' && endsValue(text, end)))
      return true;
  }
  return false;
}

}  // namespace

bool BoxSealing::holdsSecret(std::string_view text, const QStringList& secrets) {
  for (const QString& secret : secrets) {
    const QByteArray plain = secret.toUtf8();
    const QByteArray encoded = QUrl::toPercentEncoding(secret);
    if (holdsOne(text, {plain.constData(), size_t(plain.size())})) return true;
    if (encoded != plain && holdsOne(text, {encoded.constData(), size_t(encoded.size())}))
      return true;
  }
  return false;
}

QCoro::Task<BoxSealing::Form> BoxSealing::prepare(QString name) {
  BoxStore& store = BoxStore::instance();
  const std::optional<bool> encrypted = co_await store.isEncryptedOnDisk(name);
  if (!cipher_) {
    // Sealed by a run whose vault persisted: unreadable now, so this run keeps the box in
    // memory and leaves the disk alone, as it does the vault.
    co_return encrypted.value_or(false) ? Form::memory : Form::plain;
  }
  if (!encrypted || *encrypted) co_return Form::sealed;
  bool sealed = false;
  try {
    co_await store.sealBox(name, *cipher_);
    sealed = true;
    plainValuesLeft_ = true;
  } catch (const BoxException& e) {
    // A box whose marker lies is the start's to recover, as a damaged file.
    if (e.fault() == StorageFault::damaged) throw;
    // Otherwise rolled back: the plain box is still whole; the next start tries again.
  } catch (...) {
    // Rolled back: the plain box is still whole; the next start tries again.
  }
  co_return sealed ? Form::sealed : Form::plain;
}

QCoro::Task<std::shared_ptr<Box>> BoxSealing::openBox(QString name) {
  BoxStore& store = BoxStore::instance();
  if (store.isBoxOpen(name)) {
    std::shared_ptr<Box> open = store.box(name);
    if (open->cipher() == cipher_) co_return open;
    open->close();
  }
  const Form form = co_await prepare(name);
  if (form == Form::memory) co_return BoxStore::memoryBox(name);
  if (form == Form::plain) co_return co_await store.openBox(name);
  std::shared_ptr<Box> box;
  try {
    box = co_await store.openBox(name, cipher_);
  } catch (const SealedValueException&) {
    // Sealed under a key the secret store no longer holds: nothing in it can be read again.
  }
  if (box) co_return box;
  co_await store.deleteBoxFromDisk(name);
  co_return co_await store.openBox(name, cipher_);
}

}  // namespace orvane
