#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "storage/box_cipher.h"

namespace orvane {

class Box;

// Opens the boxes that are sealed with the vault's cipher while the vault persists (the history
// and the catalogue cache hold stream URLs with the account inside). A plain box is sealed in
// place on its first open with a cipher; a box sealed by a run whose vault persisted stays on
// disk untouched and lives in memory in a run without one. UI thread only.
class BoxSealing {
 public:
  // How a sealed box opens in this run.
  enum class Form { plain, sealed, memory };

  // The vault's cipher while it persists, none otherwise; set once the vault is open.
  void useCipher(std::optional<BoxCipher> cipher) { cipher_ = std::move(cipher); }
  const std::optional<BoxCipher>& cipher() const { return cipher_; }
  // True once a plain box was sealed, or values of one replaced, in this run: what they held
  // stays in the file's free pages until the file is rebuilt.
  bool plainValuesLeftInFile() const { return plainValuesLeft_; }
  void notePlainValuesLeft() { plainValuesLeft_ = true; }

  // The secrets of a vault that lives in memory only (passwords), which no box may write to
  // the disk; asked each time, as they change while the app runs.
  void setUnkeptSecrets(std::function<QStringList()> secrets) { unkept_ = std::move(secrets); }
  QStringList unkeptSecrets() const { return unkept_ ? unkept_() : QStringList(); }
  // True when `utf8` holds one of `secrets` where an address carries a password: a path
  // segment, a query value or the user information. Plain text elsewhere (a word in a title) is
  // no match; a short secret may match by chance, which only keeps a value off the disk.
  static bool holdsSecret(std::string_view utf8, const QStringList& secrets);

  // Seals the box on disk where it should be and says how to open it.
  QCoro::Task<Form> prepare(QString name);
  // Opens a (non-lazy) box in its form; a sealed box that does not open under this cipher is
  // started empty.
  QCoro::Task<std::shared_ptr<Box>> openBox(QString name);

 private:
  std::optional<BoxCipher> cipher_;
  bool plainValuesLeft_ = false;
  std::function<QStringList()> unkept_;
};

}  // namespace orvane
