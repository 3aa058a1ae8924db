// The library headers nearly every test program reads, compiled once per test program instead of once per source:
// the test build spends most of its time parsing them. Only headers from outside the project belong here, so a
// change to the project's own headers rebuilds no more than before.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/noncopyable.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/thread.hpp>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
