/*
 * Tests AppScope providers: fixed values that must be overridden, values that are computed lazily
 * and recomputed when a watched provider changes, notifier, state and stream nodes, disposal,
 * overrides and WatchHandle rebuilds. The providers are globals shared by every test, but each
 * test builds its own scope, so the cached values never carry over. sumComputations is global too
 * and is reset before it is measured.
 */
#include "shared/providers/app_scope.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A test controller whose changed signal fires on every add, even add(0).
class Counter : public QObject {
  Q_OBJECT
 public:
  int state() const { return value_; }
  void add(int n) {
    value_ += n;
    Q_EMIT changed();
  }
 Q_SIGNALS:
  void changed();

 private:
  int value_ = 0;
};

// Has no value of its own: reading it before overrideWith throws a logic_error with the message
// "override in main".
const auto baseProvider = fixedProvider<int>("base");
const auto flagProvider = stateProvider<bool>("flag", false);
const Provider<NotifierNode<Counter>> counterProvider{
    "counter",
    [](AppScope&) { return std::make_unique<NotifierNode<Counter>>(std::make_unique<Counter>()); }};
// Counts runs of the sum provider's body across all tests.
int sumComputations = 0;
// base is read without being followed, while counter and flag are watched. Example: base 1,
// counter 5 and flag true give 1 + 5 + 1000 = 1006.
const auto sumProvider = valueProvider<int>("sum", [](ProviderRef& ref) {
  ++sumComputations;
  return ref.read(baseProvider) + ref.watch(counterProvider) + (ref.watch(flagProvider) ? 1000 : 0);
});

TEST(AppScope, FixedValuesMustBeGiven) {
  AppScope scope;
  try {
    scope.read(baseProvider);
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "override in main");
  }
  scope.overrideWith(baseProvider, 7);
  EXPECT_EQ(scope.read(baseProvider), 7);
}

TEST(AppScope, ValuesAreLazyAndFollowWatchedProviders) {
  AppScope scope;
  scope.overrideWith(baseProvider, 1);
  // Reset here because earlier tests may already have computed sum.
  sumComputations = 0;
  EXPECT_FALSE(scope.has(&sumProvider));
  EXPECT_EQ(scope.read(sumProvider), 1);
  // The second read returns the cached value, so the body has run once.
  EXPECT_EQ(scope.read(sumProvider), 1);
  EXPECT_EQ(sumComputations, 1);

  // The spy attaches after the first computation, so it counts only rebuilds.
  QSignalSpy spy(&scope.node(sumProvider), &ProviderNode::changed);
  scope.node(counterProvider).controller().add(5);
  EXPECT_EQ(scope.read(sumProvider), 6);
  scope.node(flagProvider).set(true);
  // Setting a state to the value it already holds sends no notification.
  scope.node(flagProvider).set(true);  // no change, no rebuild
  EXPECT_EQ(scope.read(sumProvider), 1006);
  EXPECT_EQ(spy.count(), 2);
  // One first computation plus two rebuilds, one each for the counter and the flag.
  EXPECT_EQ(sumComputations, 3);
}

TEST(AppScope, DisposesNodesWithTheScope) {
  std::vector<std::string> disposed;
  {
    AppScope scope;
    scope.overrideWith(baseProvider, 1);
    scope.read(sumProvider);
    scope.node(counterProvider).onDispose([&] { disposed.push_back("counter"); });
    scope.node(sumProvider).onDispose([&] { disposed.push_back("sum"); });
  }
  // The sum that watches the counter is disposed before the counter it depends on.
  EXPECT_EQ(disposed, (std::vector<std::string>{"sum", "counter"}));
}

// The source is a child of the node, so it goes away with the node. Each objectName change adds
// the name as an int, and a name that is not a number adds 0.
const auto tickerProvider = streamProvider<int>("ticker", [](StreamNode<int>& node, AppScope&) {
  auto* source = new QObject(&node);
  QObject::connect(source, &QObject::objectNameChanged, &node,
                   [&node](const QString& name) { node.add(name.toInt()); });
});

TEST(AppScope, StreamsStartLoadingAndKeepTheLatestValue) {
  AppScope scope;
  // No value has been added yet, so the stream reads as loading.
  EXPECT_TRUE(scope.read(tickerProvider).isLoading());
  // Finds the QObject that the stream's setup created under the node.
  QObject* source = scope.node(tickerProvider).findChild<QObject*>();
  ASSERT_NE(source, nullptr);
  source->setObjectName(QStringLiteral("3"));
  source->setObjectName(QStringLiteral("4"));
  ASSERT_TRUE(scope.read(tickerProvider).hasValue());
  EXPECT_EQ(scope.read(tickerProvider).value(), 4);
  scope.node(tickerProvider).addError(AsyncError{nullptr, QStringLiteral("gone")});
  EXPECT_EQ(scope.read(tickerProvider).error().message, QStringLiteral("gone"));
  // After an error the value is no longer available, even though 4 was added earlier.
  EXPECT_THROW(scope.read(tickerProvider).value(), std::logic_error);
}

TEST(AppScope, OverridesReplaceAProviderBeforeItIsMade) {
  AppScope scope;
  scope.overrideWith(baseProvider, 1);
  // The replacement node is given before anything creates the counter; the line after checks that
  // a second override of a node already made throws.
  scope.overrideNode(counterProvider,
                     std::make_unique<NotifierNode<Counter>>(std::make_unique<Counter>()));
  scope.node(counterProvider).controller().add(41);
  EXPECT_EQ(scope.read(sumProvider), 42);
  EXPECT_THROW(scope.overrideNode(counterProvider, std::make_unique<NotifierNode<Counter>>(
                                                       std::make_unique<Counter>())),
               std::logic_error);
}

TEST(AppScope, AnElementIsRebuiltOncePerChangeOfWhatItWatches) {
  AppScope scope;
  int rebuilds = 0;
  {
    QObject element;
    // The handle ties watches to this element and calls the callback on each rebuild.
    WatchHandle handle(scope, &element, [&rebuilds] { ++rebuilds; });
    handle.watch(flagProvider);
    handle.watch(flagProvider);  // watched once however often it asks
    // read returns the current value without subscribing, so the counter's later change causes no
    // rebuild.
    EXPECT_EQ(handle.read(counterProvider), 0);
    scope.node(flagProvider).set(true);
    scope.node(counterProvider).controller().add(1);  // read, not watched
    EXPECT_EQ(rebuilds, 1);
  }
  // The element and its handle have left scope, so this change reaches no callback.
  scope.node(flagProvider).set(false);  // the element is gone
  EXPECT_EQ(rebuilds, 1);
}

}  // namespace

#include "app_scope_test.moc"
