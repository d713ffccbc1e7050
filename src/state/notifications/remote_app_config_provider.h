#pragma once

#include <QObject>

#include <QCoroTask>

#include <boost/json/object.hpp>

namespace orvane {

class BackendApi;

// The backend's remote app configuration, fetched once per run; an empty object until it has
// arrived, and for good when there is no backend client or the fetch fails.
// `backend` (may be null) must outlive this object.
class RemoteAppConfigProvider : public QObject {
  Q_OBJECT
 public:
  explicit RemoteAppConfigProvider(BackendApi* backend, QObject* parent = nullptr);

  const boost::json::object& state() const { return state_; }

  // The one fetch; later calls do nothing. Never fails.
  QCoro::Task<void> load();

 Q_SIGNALS:
  void configChanged();

 private:
  BackendApi* backend_;
  boost::json::object state_;
  bool requested_ = false;
};

}  // namespace orvane
