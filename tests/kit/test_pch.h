#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoroTask>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
