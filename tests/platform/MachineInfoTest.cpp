/*
 * Builds a fake network-interface tree in a temporary home and checks which adapter's MAC address
 * the lookup picks from it. FakeSysNet writes the files and device links, Net() hands its path to
 * FindAdapterMacAddress, and the test adds and removes interfaces between calls. The steps build
 * on one another, so each expectation depends on the interfaces left by the earlier ones. The
 * second test queries the real machine and therefore checks the form of the results, not their
 * values.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/MachineInfo.h"
#include "tests/support/TempHome.h"

namespace {

// A /sys/class/net look-alike: each interface a folder with type, address and, for real hardware, a device link.
class FakeSysNet {
public:
    explicit FakeSysNet(const std::filesystem::path& root) : m_root(root) {
        std::filesystem::create_directories(m_root / "net");
        std::filesystem::create_directories(m_root / "devices/pci0000:00/0000:00:1f.6");
        std::filesystem::create_directories(m_root / "devices/pci0000:00/0000:03:00.0");
        std::filesystem::create_directories(m_root / "devices/pci0000:00/usb1/1-2/1-2:1.0");
    }
    void Add(const std::string& name, const std::string& type, const std::string& mac, const char* device,
             const char* assignType = nullptr) {
        auto folder = m_root / "net" / name;
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next lookup reads it.
        std::ofstream(folder / "type") << type << "\n";
        std::ofstream(folder / "address") << mac << "\n";
        if (assignType)
            std::ofstream(folder / "addr_assign_type") << assignType << "\n";
        // The link target is what tells the kinds of hardware apart: a path through usb1 for USB,
        // a plain PCI path for built-in.
        if (device)
            std::filesystem::create_directory_symlink(m_root / "devices" / device, folder / "device");
    }
    // remove_all deletes the device link without following it, so the device folders shared by
    // several interfaces survive.
    void Remove(const std::string& name) { std::filesystem::remove_all(m_root / "net" / name); }
    std::string Net() const { return (m_root / "net").string(); }

private:
    std::filesystem::path m_root;
};

TEST(MachineInfo, MacComesFromTheLastBuiltInEthernetAdapter) {
    TempHome home;
    FakeSysNet sys(home.Root());
    EXPECT_EQ(platform::FindAdapterMacAddress(sys.Net()), L"");

    sys.Add("lo", "772", "00:00:00:00:00:00", nullptr);
    sys.Add("br0", "1", "02:aa:aa:aa:aa:aa", nullptr);  // bridge: no device
    sys.Add("wg0", "65534", "", nullptr);               // VPN tunnel
    sys.Add("tun0", "1", "02:bb:bb:bb:bb:bb", nullptr);
    sys.Add("enx001122334455", "1", "00:11:22:33:44:55", "pci0000:00/usb1/1-2/1-2:1.0");  // USB adapter
    EXPECT_EQ(platform::FindAdapterMacAddress(sys.Net()), L"00:11:22:33:44:55");          // only a USB one: it counts

    sys.Add("enp3s0", "1", "3c:7c:3f:0a:0b:0c", "pci0000:00/0000:03:00.0");
    // Created after enp3s0 but sorted before it by name, so creation order cannot explain the
    // expected answer.
    sys.Add("eno1", "1", "3c:7c:3f:01:02:03", "pci0000:00/0000:00:1f.6");
    // By name ib0 would come after enp3s0; its type 32 is what keeps it out.
    sys.Add("ib0", "32", "80:00:00:00:00:00", "pci0000:00/0000:03:00.0");  // not Ethernet
    EXPECT_EQ(platform::FindAdapterMacAddress(sys.Net()), L"3C:7C:3F:0A:0B:0C");

    // Adapters that come and go (VPN, USB) do not move the choice.
    sys.Remove("enx001122334455");
    sys.Remove("wg0");
    EXPECT_EQ(platform::FindAdapterMacAddress(sys.Net()), L"3C:7C:3F:0A:0B:0C");
    sys.Add("veth9", "1", "aa:bb:cc:dd:ee:ff", nullptr);
    // This name also sorts after enp3s0, yet a USB adapter no longer counts once a built-in one
    // exists.
    sys.Add("enxaabbccddeeff", "1", "aa:bb:cc:dd:ee:01", "pci0000:00/usb1/1-2/1-2:1.0");
    EXPECT_EQ(platform::FindAdapterMacAddress(sys.Net()), L"3C:7C:3F:0A:0B:0C");
    EXPECT_EQ(platform::FindAdapterMacAddress((home.Root() / "missing").string()), L"");

    // An address that is not the adapter's own (random, stolen, set) never decides: the permanent one stays chosen.
    sys.Add("enp9s0", "1", "3c:7c:3f:09:09:09", "pci0000:00/0000:03:00.0", "0");
    EXPECT_EQ(platform::FindAdapterMacAddress(sys.Net()), L"3C:7C:3F:09:09:09");
    for (const char* type : {"1", "2", "3"}) {
        // enp9s9 sorts after enp9s0, so by name alone it would win; the assign type has to rule it
        // out.
        sys.Add("enp9s9", "1", "02:11:22:33:44:55", "pci0000:00/0000:03:00.0", type);
        EXPECT_EQ(platform::FindAdapterMacAddress(sys.Net()), L"3C:7C:3F:09:09:09") << type;
        // Needed before the next pass, because creating the device link again in an existing
        // folder would throw.
        sys.Remove("enp9s9");
    }
}

TEST(MachineInfo, HostNameAndAddresses) {
    EXPECT_FALSE(platform::GetHostName().empty());
    for (const auto& address : platform::GetInterfaceAddresses()) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        EXPECT_NE(address.rfind(L"127.", 0), 0u) << "loopback listed";
        EXPECT_NE(address.find(L'.'), std::wstring::npos);
    }
    for (const auto& address : platform::GetHostAddresses())
        EXPECT_NE(address.find(L'.'), std::wstring::npos);
}

}  // namespace
