// The library headers the service's sources read, compiled once for the library instead of once per source: Asio and
// Beast are most of what compiling a connection costs. Only headers from outside the project belong here, so a change
// to the service's own headers rebuilds no more than before.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
