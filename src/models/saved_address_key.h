#pragma once

#include <QString>
#include <QStringView>

#include "models/playlist_profile.h"

namespace orvane {

// The account a profile's stream addresses may carry, unencoded; empty parts are none.
struct AddressAccount {
  QString username;
  QString password;

  bool isEmpty() const { return username.isEmpty() && password.isEmpty(); }
};

// The account of a profile: a panel's user name and password, or those its playlist address
// carries (in its query or as "/USER/PASS/" in its path).
AddressAccount addressAccountOf(const PlaylistProfile& profile);

// What a saved entry keeps of its item's address: the address without `account` (user
// information, path segments and query values that are the account, and the "username" and
// "password" query keys), its other query pairs in one order, no fragment; scheme and host
// lower-cased. Rows whose addresses carry the account then key as exactly as others, and the key
// can be stored: a secret the account did not name is masked as in logs. Empty for an empty
// address. Pure, no regular expression: it runs over whole catalogues.
QString savedAddressKey(QStringView address, const AddressAccount& account);
inline QString savedAddressKey(QStringView address, const QString& username,
                               const QString& password) {
  return savedAddressKey(address, AddressAccount{username, password});
}

}  // namespace orvane
