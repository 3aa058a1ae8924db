/*
 * Checks how CConfig keeps settings in an XML document: Load reads a file into a tree, GetValue,
 * SetValue and AddValue work on that tree, and Save writes it back. Load's first flag turns on
 * enciphered values and its second hex-encoded element names, so a file has to be loaded again
 * with the flags it was saved with. Most tests check both sides, the values through CConfig and
 * the raw file text, and many reload with a second CConfig to show what really reached the disk.
 * The last test works on the six shared documents instead of files of its own.
 */
#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>
#include <gtest/gtest.h>

#include "core/Config.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::ReadAll;
using vorbel_test::WriteAll;

// Counts overlapping matches too, because each search resumes one character after the last hit:
// "aa" is found twice in "aaa". For the tags searched here that makes no difference, as they
// cannot overlap themselves.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// googletest builds a new fixture for each test, so every test gets its own TempHome and can reuse
// names such as config.xml.
class ConfigTest : public ::testing::Test {
protected:
    std::wstring PathOf(const char* name) { return (m_home.Root() / name).wstring(); }
    std::filesystem::path FileOf(const char* name) { return m_home.Root() / name; }

    TempHome m_home;
};

TEST_F(ConfigTest, DefaultsAreStoredOnlyWhenNotEmpty) {
    {
        CConfig config;
        config.Load(PathOf("config.xml").c_str(), true, false);
        EXPECT_EQ(config.GetValue(L"auto_login", L""), L"");
        EXPECT_TRUE(config.Tree().empty());
        // Asking for a missing key with a non-empty default also stores that default in the tree,
        // so this read is what gives Save something to write.
        EXPECT_EQ(config.GetValue(L"CheckSoundAlarm", L"1"), L"1");
        EXPECT_FALSE(config.Tree().empty());
        EXPECT_FALSE(std::filesystem::exists(FileOf("config.xml")));  // on disk only after Save
        config.Save();
    }
    std::string text = ReadAll(FileOf("config.xml"));
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << text;
    EXPECT_NE(text.find("<CheckSoundAlarm>"), std::string::npos);
    // The tag is left open so that a self-closing <auto_login/> would be caught as well.
    EXPECT_EQ(text.find("<auto_login"), std::string::npos);

    CConfig again;
    again.Load(PathOf("config.xml").c_str(), true, false);
    // The default differs from the stored value, so "1" can only have come from the file.
    EXPECT_EQ(again.GetValue(L"CheckSoundAlarm", L"0"), L"1");
}

TEST_F(ConfigTest, PlainDocumentReadsNestedKeysAndEmptyElements) {
    WriteAll(FileOf("lang.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lang><loginview><id_sample>아이디 입력</id_sample>"
             "<empty></empty></loginview><ok>확인 &amp; OK</ok></lang>\n");
    CConfig lang;
    lang.Load(PathOf("lang.xml").c_str(), false, false);
    EXPECT_EQ(lang.GetValue(L"lang.loginview.id_sample", L"x"), L"아이디 입력");
    EXPECT_EQ(lang.GetValue(L"lang.loginview.empty", L"default"), L"");  // exists with empty text
    EXPECT_EQ(lang.GetValue(L"lang.ok", L""), L"확인 & OK");
    EXPECT_EQ(lang.GetValue(L"lang.cancel", L"취소"), L"취소");
}

TEST_F(ConfigTest, AddValueAppendsAndSetValueReplaces) {
    CConfig config;
    config.Load(PathOf("friend.xml").c_str(), true, false);
    config.AddValue(L"root.friend", L"first");
    config.AddValue(L"root.friend", L"second");
    config.SetValue(L"root.version", L"1");
    config.SetValue(L"root.version", L"2");
    config.Save();
    std::string text = ReadAll(FileOf("friend.xml"));
    // Only opening tags match, since a closing tag has a slash after the bracket; both dotted keys
    // must therefore share one root element.
    EXPECT_EQ(Count(text, "<root>"), 1u);
    EXPECT_EQ(Count(text, "<friend>"), 2u);
    EXPECT_EQ(Count(text, "<version>"), 1u);
    // With two friend elements present, GetValue answers with the first.
    EXPECT_EQ(config.GetValue(L"root.friend", L""), L"first");
    EXPECT_EQ(config.GetValue(L"root.version", L""), L"2");
}

TEST_F(ConfigTest, HexEncodedKeysMakeOneFlatElementPerKey) {
    CConfig config;
    config.Load(PathOf("BuddyGroup_State.xml").c_str(), true, true);
    config.SetValue(L"a.b", L"0");
    config.SetValue(L"친구", L"1");
    config.Save();
    std::string text = ReadAll(FileOf("BuddyGroup_State.xml"));
    // The name is the key's UTF-8 bytes in hex: a is 61, the dot 2E, b 62. The dot thus no longer
    // splits the key into nested elements.
    EXPECT_NE(text.find("<612E62>"), std::string::npos) << text;  // "a.b", dot included
    EXPECT_NE(text.find("<ECB99CEAB5AC>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<a>"), std::string::npos);
    CConfig again;
    again.Load(PathOf("BuddyGroup_State.xml").c_str(), true, true);
    EXPECT_EQ(again.GetValue(L"a.b", L"1"), L"0");
    EXPECT_EQ(again.GetValue(L"친구", L"0"), L"1");
}

TEST_F(ConfigTest, EncipheredValuesDifferEachTimeAndReadBack) {
    CConfig config;
    config.Load(PathOf("config.xml").c_str(), true, false);
    // AddValue is used twice because SetValue would replace the first entry and leave nothing to
    // compare.
    config.AddValue(L"k.v", L"비밀 value");
    config.AddValue(L"k.v", L"비밀 value");
    std::vector<std::string> stored;
    for (const auto& child : config.Tree().get_child("k"))
        stored.push_back(child.second.data());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0], stored[1]);  // a fresh salt each time
    EXPECT_EQ(stored[0].find("value"), std::string::npos);
    for (const auto& s : stored) {
        std::string plain;
        ASSERT_TRUE(DecipherSettingValue(s, plain));
        EXPECT_EQ(plain, "비밀 value");
    }
}

TEST_F(ConfigTest, ValueEncipheredOnAnotherMachineReadsAsDefault) {
    std::string foreign;
    const std::string otherMachine = "00:DE:AD:BE:EF:00";
    // Passing true pumps the whole text through in the constructor, so foreign is complete before
    // the file is written. Each filter owns the one attached to it, which is why the plain new
    // needs no delete.
    CryptoPP::StringSource source(std::string("true"), true,
                                  new CryptoPP::DefaultEncryptorWithMAC(
                                      reinterpret_cast<const CryptoPP::byte*>(otherMachine.data()), otherMachine.size(),
                                      new CryptoPP::HexEncoder(new CryptoPP::StringSink(foreign), true)));
    WriteAll(FileOf("config.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<auto_login>" + foreign +
                                       "</auto_login>\n<broken>ZZ12</broken>\n");
    CConfig config;
    config.Load(PathOf("config.xml").c_str(), true, false);
    EXPECT_EQ(config.GetValue(L"auto_login", L"false"), L"false");
    EXPECT_EQ(config.GetValue(L"broken", L"d"), L"d");
    // Unlike a missing key, an undecipherable one does not get the default written over it; only
    // the explicit SetValue below replaces it.
    EXPECT_EQ(config.Tree().get<std::string>("auto_login"), foreign);  // left alone
    config.SetValue(L"auto_login", L"true");
    EXPECT_EQ(config.GetValue(L"auto_login", L"false"), L"true");
}

TEST_F(ConfigTest, BrokenFileIsKeptAsideAndDefaultsApply) {
    WriteAll(FileOf("config.xml"), "<?xml version=\"1.0\"?>\n<last_login_id>abc</last_login_id");  // cut short
    CConfig config;
    config.Load(PathOf("config.xml").c_str(), true, false);
    EXPECT_TRUE(config.Tree().empty());
    EXPECT_FALSE(std::filesystem::exists(FileOf("config.xml")));
    EXPECT_EQ(ReadAll(FileOf("config.xml.broken")), "<?xml version=\"1.0\"?>\n<last_login_id>abc</last_login_id");
    // This also puts the default "0" into the emptied tree; an empty tree is not written by Save,
    // so the new config.xml depends on this read.
    EXPECT_EQ(config.GetValue(L"phonecode_Index", L"0"), L"0");
    config.Save();
    EXPECT_TRUE(std::filesystem::exists(FileOf("config.xml")));

    // A newer broken file replaces the older one beside it.
    WriteAll(FileOf("config.xml"), "garbage");
    CConfig next;
    next.Load(PathOf("config.xml").c_str(), true, false);
    EXPECT_EQ(ReadAll(FileOf("config.xml.broken")), "garbage");
}

TEST_F(ConfigTest, EmptiedDocumentLeavesItsFileAlone) {
    CConfig config;
    config.Load(PathOf("tooltip.xml").c_str(), true, false);
    config.SetValue(L"Main.ChatList", L"1");
    config.Save();
    const std::string before = ReadAll(FileOf("tooltip.xml"));
    // Clear empties the tree but keeps the path, so it is the empty tree, not a lost path, that
    // makes the next Save skip the file.
    config.Clear();
    config.Save();
    EXPECT_EQ(ReadAll(FileOf("tooltip.xml")), before);
    EXPECT_TRUE(config.HasPath());

    CConfig noPath;
    noPath.SetValue(L"x", L"1");
    noPath.Save();  // nowhere to write: nothing happens
    EXPECT_EQ(noPath.GetValue(L"x", L""), L"1");
}

TEST_F(ConfigTest, SixDocumentsKeepTheirValuesApartForTheWholeRun) {
    // A value set in one document is read back from it on every later call, and from no other.
    CConfig& (*const documents[])() = {GetAppConfig,     GetUserConfig,  GetLangConfig, GetBuddyGroupStateConfig,
                                       GetTooltipConfig, GetFriendConfig};
    // All six are written before any is read: if documents 0 and 3 were the same object, document
    // 0 would read back "3".
    for (std::size_t i = 0; i < std::size(documents); ++i)
        documents[i]().SetValue(L"Test.Which", std::to_wstring(i).c_str());
    for (std::size_t i = 0; i < std::size(documents); ++i)
        EXPECT_EQ(documents[i]().GetValue(L"Test.Which", L""), std::to_wstring(i).c_str()) << "document " << i;
}

}  // namespace
