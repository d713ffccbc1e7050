#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The forgiving text match of catalogue search.
namespace orvane {

// Lower-cased with Turkish letters folded to ASCII ("İSTANBUL" gives "istanbul", "Çağ" "cag").
QString foldSearchText(QStringView text);

// Whether a folded text matches a raw query: as a whole, ignoring punctuation ("spider man" finds
// "spider-man"), or word by word in any order. A blank query matches everything.
bool matchesSearchQuery(QStringView foldedText, QStringView query);

// A query folded and split once, for testing many texts the way matchesSearchQuery does.
class SearchQuery {
 public:
  explicit SearchQuery(QStringView query);

  bool isEmpty() const { return folded_.isEmpty(); }
  bool matches(QStringView foldedText) const;

  // The trimmed, folded query; the same without anything but a-z and 0-9; its words split at
  // white space, each also without anything but a-z and 0-9 (possibly empty).
  const QString& folded() const { return folded_; }
  const QString& stripped() const { return stripped_; }
  const QStringList& pieces() const { return pieces_; }
  const QStringList& strippedPieces() const { return strippedPieces_; }

 private:
  QString folded_;
  QString stripped_;
  QStringList pieces_;
  QStringList strippedPieces_;
};

}  // namespace orvane
