#include <gtest/gtest.h>

#include "core/MachineQueries.h"
#include "platform/system/MachineInfo.h"

namespace {

TEST(MachineQueries, MacTextIsTheAdaptersAndIsKept) {
    CString first = GetMacAddress();
    EXPECT_EQ(first, CString(platform::FindAdapterMacAddress().c_str()));
    if (!first.IsEmpty()) {
        EXPECT_EQ(first.GetLength(), 17);
        EXPECT_EQ(first, CString(first).MakeUpper());
    }
    EXPECT_EQ(GetMacAddress(), first);
}

TEST(MachineQueries, NetworkAddressAgreesWithTheInterfaces) {
    // Any interface that is up with a non-loopback address means the machine has a network address.
    if (!platform::GetInterfaceAddresses().empty()) {
        EXPECT_TRUE(HasNetworkAddress());
    }
}

}  // namespace
