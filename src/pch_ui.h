#pragma once
// Precompiled for the layers with widgets: the core set plus the widget headers.
#include "pch_core.h"

#include <QPainter>
#include <QWidget>
