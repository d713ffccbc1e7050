#include "core/storage/box_sealing.h"

#include "core/storage/box.h"
#include "core/storage/box_exception.h"
#include "core/storage/box_store.h"

namespace orvane {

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
    sealedThisStart_ = true;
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
