#include "shared/providers/app_scope.h"

#include <algorithm>

namespace orvane {

ProviderNode::~ProviderNode() {
  for (auto& c : dependencies_) QObject::disconnect(c);
  for (auto it = disposers_.rbegin(); it != disposers_.rend(); ++it) (*it)();
}

AppScope::~AppScope() {
  // Newest first: a node may use the ones it was made from while it is disposed.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) nodes_.erase(*it);
}

}  // namespace orvane
