#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <boost/json/fwd.hpp>

#include <memory>
#include <optional>

#include "storage/box.h"

// Small readers and writers the stores share; not part of any store's interface.
namespace orvane::storehelpers {

inline QString q(const char* text) { return QString::fromLatin1(text); }

// A value stored as JSON text, parsed; none for no value, a non-text value, empty or unreadable
// text.
std::optional<boost::json::value> parseText(const std::optional<BoxValue>& value);

// The items in their text form; `dropEmpty` leaves out the empty ones.
QStringList itemsAsText(const boost::json::array& items, bool dropEmpty);

// The items as the text of a JSON list of strings.
boost::json::string jsonArrayText(const QStringList& items);

// Deletes the keys one at a time, each write finished before the next.
QCoro::Task<void> removeEach(std::shared_ptr<Box> box, QStringList keys);

}  // namespace orvane::storehelpers
