#pragma once
// Precompiled for every translation unit of the app library; keep it to stable, heavy headers.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoroTask>

#include <boost/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
