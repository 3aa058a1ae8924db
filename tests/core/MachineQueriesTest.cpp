#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "core/MachineQueries.h"
#include "platform/system/MachineInfo.h"

namespace {

TEST(MachineQueries, MacTextHasTheAdapterFormAndIsTheSameFromEveryThread) {
    // Empty on a machine without an Ethernet adapter; else six upper-case hexadecimal pairs joined by colons.
    const std::wstring first = GetMacAddress().GetString();
    if (!first.empty()) {
        ASSERT_EQ(first.size(), 17u) << first.c_str();
        for (std::size_t i = 0; i < first.size(); ++i) {
            if (i % 3 == 2)
                EXPECT_EQ(first[i], L':') << i;
            else
                EXPECT_TRUE(std::iswdigit(first[i]) || (first[i] >= L'A' && first[i] <= L'F')) << i;
        }
    }
    // The friend-cache loader asks from its worker thread while the GUI thread may ask too.
    std::vector<std::wstring> answers(4);
    std::vector<std::thread> threads;
    for (std::wstring& answer : answers)
        threads.emplace_back([&answer] { answer = GetMacAddress().GetString(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::wstring& answer : answers)
        EXPECT_EQ(answer, first);
}

TEST(MachineQueries, NetworkAddressAgreesWithTheInterfaces) {
    // Any interface that is up with a non-loopback address means the machine has a network address.
    if (!platform::GetInterfaceAddresses().empty()) {
        EXPECT_TRUE(HasNetworkAddress());
    }
}

}  // namespace
