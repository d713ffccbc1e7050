#pragma once

#include "shared/widgets/routing/app_router.h"
#include "shared/providers/app_scope.h"

namespace orvane {

// Owns the app's one router for the life of the scope: the route table, the redirect over the
// playlist list and the session flag, and a refresh whenever either changes.
class RouterNode : public ProviderNode {
  Q_OBJECT
 public:
  explicit RouterNode(AppScope& scope);
  // Serves a router made elsewhere (tests); it is not owned.
  explicit RouterNode(AppRouter* external) : external_(external) {}
  AppRouter* state() const { return external_ ? external_ : router_.get(); }
  // How often the redirect was evaluated again because its inputs changed.
  int refreshCount() const { return refreshCount_; }

 private:
  std::unique_ptr<AppRouter> router_;
  AppRouter* external_ = nullptr;
  int refreshCount_ = 0;
  bool refreshQueued_ = false;
};

extern const Provider<RouterNode> routerProvider;

// The path of the router's current location; empty when there is none. Never throws.
QString currentRoutePath(AppScope& scope) noexcept;

// The router of the scope, or null when it cannot be had. Never throws.
AppRouter* routerOf(AppScope& scope) noexcept;

}  // namespace orvane
