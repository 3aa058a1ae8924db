// The headers the platform layer's sources read most, the toolkit's among them, compiled once for the layer.
#pragma once

#include "platform/Precompiled.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
