#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shared/providers/async_value.h"

namespace orvane {

class AppScope;

// One provider's live node in a scope: holds its state and says when it changed.
class ProviderNode : public QObject {
  Q_OBJECT
 public:
  ~ProviderNode() override;
  // Runs when the node is disposed with its scope.
  void onDispose(std::function<void()> fn) { disposers_.push_back(std::move(fn)); }

 Q_SIGNALS:
  void changed();

 protected:
  friend class AppScope;
  friend class ProviderRef;
  // Called when a provider this node watches changed.
  virtual void dependencyChanged() {}
  std::vector<QMetaObject::Connection> dependencies_;

 private:
  std::vector<std::function<void()>> disposers_;
};

// A provider: a global definition naming how its node is made in a scope.
template <typename Node>
struct Provider {
  const char* name;
  std::function<std::unique_ptr<Node>(AppScope&)> create;
};

// Handed to creation steps: reads other providers and, through watch, rebuilds on their change.
class ProviderRef {
 public:
  ProviderRef(AppScope& scope, ProviderNode* owner) : scope_(scope), owner_(owner) {}
  AppScope& scope() { return scope_; }
  template <typename Node>
  decltype(auto) read(const Provider<Node>& def);
  template <typename Node>
  decltype(auto) watch(const Provider<Node>& def);

 private:
  AppScope& scope_;
  ProviderNode* owner_;
};

// A value computed from other providers; computed again when a watched one changes.
template <typename T>
class ValueNode : public ProviderNode {
 public:
  using Compute = std::function<T(ProviderRef&)>;
  // Computed at creation, so the providers it reads are made (and later disposed) before it.
  ValueNode(AppScope& scope, Compute compute) : scope_(scope), compute_(std::move(compute)) {
    recompute();
  }
  const T& state() {
    if (!value_) recompute();
    return *value_;
  }
  // Throws away the value; the next read computes it again.
  void invalidate() {
    value_.reset();
    Q_EMIT changed();
  }

 protected:
  void dependencyChanged() override {
    recompute();
    Q_EMIT changed();
  }

 private:
  void recompute() {
    for (auto& c : dependencies_) QObject::disconnect(c);
    dependencies_.clear();
    ProviderRef ref(scope_, this);
    value_.emplace(compute_(ref));
  }
  AppScope& scope_;
  Compute compute_;
  std::optional<T> value_;
};

// A value given when the scope is made; reading it without one fails.
template <typename T>
class FixedNode : public ProviderNode {
 public:
  const T& state() const {
    if (!value_) throw std::logic_error("override in main");
    return *value_;
  }
  void setFixed(T value) { value_.emplace(std::move(value)); }

 private:
  std::optional<T> value_;
};

// A plain value any holder of the scope may replace; watchers hear of real changes only.
template <typename T>
class StateNode : public ProviderNode {
 public:
  explicit StateNode(T initial = T{}) : value_(std::move(initial)) {}
  const T& state() const { return value_; }
  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    Q_EMIT changed();
  }

 private:
  T value_;
};

// Owns one controller (a QObject with state() and a changed() signal) and forwards its changes.
template <typename C>
class NotifierNode : public ProviderNode {
 public:
  explicit NotifierNode(std::unique_ptr<C> controller) : controller_(std::move(controller)) {
    QObject::connect(controller_.get(), &C::changed, this, &ProviderNode::changed);
  }
  C& controller() { return *controller_; }
  decltype(auto) state() const { return controller_->state(); }

 private:
  std::unique_ptr<C> controller_;
};

// The latest value of an asynchronous sequence: loading until the first delivery, then the last
// value or failure. Whatever produces the sequence lives as a child of the node.
template <typename T>
class StreamNode : public ProviderNode {
 public:
  const AsyncValue<T>& state() const { return value_; }
  void add(T value) {
    value_ = AsyncValue<T>::data(std::move(value));
    Q_EMIT changed();
  }
  void addError(AsyncError error) {
    value_ = AsyncValue<T>::failure(std::move(error));
    Q_EMIT changed();
  }

 private:
  AsyncValue<T> value_;
};

// The state scope: creates providers on first use, holds the values fixed at start and
// disposes every node (newest first) when it ends.
class AppScope : public QObject {
  Q_OBJECT
 public:
  explicit AppScope(QObject* parent = nullptr) : QObject(parent) {}
  ~AppScope() override;

  template <typename Node>
  Node& node(const Provider<Node>& def) {
    const void* key = &def;
    if (auto it = nodes_.find(key); it != nodes_.end()) return static_cast<Node&>(*it->second);
    if (creating_.count(key)) throw std::logic_error(std::string("provider cycle at ") + def.name);
    creating_.emplace(key, true);
    std::unique_ptr<Node> made;
    try {
      made = def.create(*this);
    } catch (...) {
      creating_.erase(key);
      throw;
    }
    creating_.erase(key);
    Node& ref = *made;
    nodes_.emplace(key, std::move(made));
    order_.push_back(key);
    return ref;
  }

  template <typename Node>
  decltype(auto) read(const Provider<Node>& def) {
    return node(def).state();
  }

  // Calls `fn` on `context`'s thread whenever the provider changes, until `context` is gone.
  template <typename Node, typename Fn>
  QMetaObject::Connection watch(const Provider<Node>& def, const QObject* context, Fn fn) {
    return QObject::connect(&node(def), &ProviderNode::changed, context, std::move(fn));
  }

  template <typename T>
  void overrideWith(const Provider<FixedNode<T>>& def, T value) {
    node(def).setFixed(std::move(value));
  }

  // Puts a node of one's own in place of a provider's own making (tests, and values given at
  // start). Fails when the provider was already made in this scope.
  template <typename Node>
  Node& overrideNode(const Provider<Node>& def, std::unique_ptr<Node> made) {
    const void* key = &def;
    if (nodes_.count(key))
      throw std::logic_error(std::string("provider already made: ") + def.name);
    Node& ref = *made;
    nodes_.emplace(key, std::move(made));
    order_.push_back(key);
    return ref;
  }

  bool has(const void* def) const { return nodes_.count(def) != 0; }

 private:
  std::unordered_map<const void*, std::unique_ptr<ProviderNode>> nodes_;
  std::vector<const void*> order_;
  std::unordered_map<const void*, bool> creating_;
};

template <typename Node>
decltype(auto) ProviderRef::read(const Provider<Node>& def) {
  return scope_.node(def).state();
}

template <typename Node>
decltype(auto) ProviderRef::watch(const Provider<Node>& def) {
  Node& node = scope_.node(def);
  ProviderNode* owner = owner_;
  owner_->dependencies_.push_back(QObject::connect(&node, &ProviderNode::changed, owner,
                                                   [owner] { owner->dependencyChanged(); }));
  return node.state();
}

// What an element holds to read providers and be rebuilt when a watched one changes. Each
// provider is watched once, however often the element asks; the connections end with `context`.
class WatchHandle {
 public:
  WatchHandle(AppScope& scope, QObject* context, std::function<void()> rebuild)
      : scope_(scope), context_(context), rebuild_(std::move(rebuild)) {}
  WatchHandle(const WatchHandle&) = delete;
  WatchHandle& operator=(const WatchHandle&) = delete;

  AppScope& scope() { return scope_; }
  template <typename Node>
  decltype(auto) read(const Provider<Node>& def) {
    return scope_.node(def).state();
  }
  template <typename Node>
  decltype(auto) watch(const Provider<Node>& def) {
    Node& node = scope_.node(def);
    if (watched_.insert(&def).second)
      QObject::connect(&node, &ProviderNode::changed, context_, rebuild_);
    return node.state();
  }

 private:
  AppScope& scope_;
  QObject* context_;
  std::function<void()> rebuild_;
  std::unordered_set<const void*> watched_;
};

// Helpers for definitions.
template <typename T>
Provider<FixedNode<T>> fixedProvider(const char* name) {
  return {name, [](AppScope&) { return std::make_unique<FixedNode<T>>(); }};
}

template <typename T>
Provider<ValueNode<T>> valueProvider(const char* name, std::function<T(ProviderRef&)> compute) {
  return {name,
          [compute](AppScope& scope) { return std::make_unique<ValueNode<T>>(scope, compute); }};
}

template <typename T>
Provider<StateNode<T>> stateProvider(const char* name, T initial = T{}) {
  return {name, [initial](AppScope&) { return std::make_unique<StateNode<T>>(initial); }};
}

// A controller's provider: `make` builds the controller from the scope's other providers.
template <typename C>
Provider<NotifierNode<C>> notifierProvider(const char* name,
                                           std::function<std::unique_ptr<C>(AppScope&)> make) {
  return {name, [make](AppScope& scope) { return std::make_unique<NotifierNode<C>>(make(scope)); }};
}

// A sequence's provider: `start` sets up the producer (a child of the node) and feeds the node.
template <typename T>
Provider<StreamNode<T>> streamProvider(const char* name,
                                       std::function<void(StreamNode<T>&, AppScope&)> start) {
  return {name, [start](AppScope& scope) {
            auto node = std::make_unique<StreamNode<T>>();
            start(*node, scope);
            return node;
          }};
}

}  // namespace orvane
