// The library headers that most of the program's own sources read, compiled once per library instead of once per
// source: parsing them is most of what a build does. Only headers from outside the project belong here, so a change
// to the project's own headers rebuilds no more than before. Asio and Boost.Thread stay out: they bring objects of
// their own that every source would then compile, which costs the many sources that do not read them more than it
// saves the few that do. The toolkit's headers are in PrecompiledToolkit.h, for the one folder that may read them.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/property_tree/ptree.hpp>
