#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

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
  owner_->dependencies_.push_back(
      QObject::connect(&node, &ProviderNode::changed, owner, [owner] { owner->dependencyChanged(); }));
  return node.state();
}

// Helpers for definitions.
template <typename T>
Provider<FixedNode<T>> fixedProvider(const char* name) {
  return {name, [](AppScope&) { return std::make_unique<FixedNode<T>>(); }};
}

template <typename T>
Provider<ValueNode<T>> valueProvider(const char* name, std::function<T(ProviderRef&)> compute) {
  return {name, [compute](AppScope& scope) { return std::make_unique<ValueNode<T>>(scope, compute); }};
}

template <typename T>
Provider<StateNode<T>> stateProvider(const char* name, T initial = T{}) {
  return {name, [initial](AppScope&) { return std::make_unique<StateNode<T>>(initial); }};
}

}  // namespace orvane
