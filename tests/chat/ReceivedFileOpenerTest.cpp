/*
 * Checks what happens to a file received in a chat when the user opens it or shows it in its
 * folder, using real files in a temporary home. The tests write a file, hand its path as wide text
 * to LaunchReceivedFile and compare the verdict, then look at what a recording launcher was asked
 * to do. That launcher replaces a shared one, so a test creates it before the first call, and its
 * destructor puts the earlier one back. Two smaller checks cover the signer lookup, which returns
 * 0 and empties the names it is given, and the clearing of execute bits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chat/FileSignInfo.h"
#include "chat/ReceivedFileOpener.h"
#include "core/TextConversions.h"
#include "platform/shell/DesktopLauncher.h"
#include "platform/system/ExecutePermission.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the desktop: records what it would have been asked to do.
class RecordingLauncher : public IDesktopLauncher {
public:
    // SetDesktopLauncher returns the launcher it replaces, and the destructor needs it: without
    // the restore, later calls would go through a pointer to a destroyed object. The vectors are
    // declared before m_previous, so they already exist when this object is installed.
    RecordingLauncher() : m_previous(SetDesktopLauncher(this)) {}
    ~RecordingLauncher() override { SetDesktopLauncher(m_previous); }
    bool OpenDocument(const std::wstring& path) override {
        documents.push_back(path);
        return true;
    }
    bool ShowInFolder(const std::wstring& path) override {
        shown.push_back(path);
        return true;
    }
    bool OpenWebAddress(const std::wstring& address) override {
        addresses.push_back(address);
        return true;
    }
    std::vector<std::wstring> documents, shown, addresses;

private:
    IDesktopLauncher* m_previous;
};

// The signatures contain NUL bytes, so their length has to come from sizeof and not from a search
// for the end of the string.
const char kJpeg[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00";
const char kPng[] = "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR";
const char kZip[] = "PK\x03\x04\x14\x00\x00\x00\x00\x00";

// The stream is a temporary that is flushed and closed at the end of the statement, so the file is
// complete before the caller has it judged.
void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// size is the sizeof of a literal's array, which counts the closing NUL; that one byte is taken
// off again. Passing a strlen here would lose the last real byte.
std::string Bytes(const char* data, std::size_t size) {
    return std::string(data, size - 1);
}

// The start of a document package: a zip whose first entry, stored uncompressed, names the document's type.
std::string OpenDocumentText() {
    // The 10 bytes of kZip end with compression method 0, and the zeros up to offset 26 put the
    // two length fields where a zip entry has them. The header is then 30 bytes long, the entry
    // name starts at 30 and the type text at 38.
    std::string header = Bytes(kZip, sizeof kZip);
    header.resize(26, '\0');
    header += std::string("\x08\x00\x00\x00", 4);  // name length 8, no extra field
    return header + "mimetypeapplication/vnd.oasis.opendocument.text";
}

TEST(ReceivedFileOpener, OnlyDataTypesByContentAndNameAreOpened) {
    TempHome home;
    RecordingLauncher launcher;
    const fs::path root = home.Root();
    const auto jpeg = Bytes(kJpeg, sizeof kJpeg);
    struct Case {
        const char* name;
        std::string bytes;  // empty: not created
        ReceivedFileVerdict expected;
        bool executable = false;
    };
    using V = ReceivedFileVerdict;
    // Name and content must both pass: run.txt has an accepted name and is refused for its script,
    // README holds plain words and is refused for its name. missing.exe is Unsafe although it does
    // not exist, so a refused name counts before absence does.
    const Case cases[] = {
        {"사진.jpg", jpeg, V::Open},
        {"PHOTO.PNG", Bytes(kPng, sizeof kPng), V::Open},
        {"report.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", V::Open},
        {"notes.txt", "plain words\nand more\n", V::Open},
        {"bundle.zip", Bytes(kZip, sizeof kZip), V::Open},
        {"문서.odt", OpenDocumentText(), V::Open},
        {"표.xlsx", Bytes(kZip, sizeof kZip), V::Open},
        {"missing.jpg", "", V::NotFound},
        // Programs, scripts and launchers, under their own names or disguised.
        {"missing.exe", "", V::Unsafe},
        {"setup.exe", "MZ\x90\x00\x03\x00\x00\x00\x04\x00", V::Unsafe},
        {"SETUP.EXE", "MZ\x90\x00\x03\x00\x00\x00\x04\x00", V::Unsafe},
        {"run.sh", "#!/bin/sh\necho hi\n", V::Unsafe},
        {"run.txt", "#!/bin/sh\necho hi\n", V::Unsafe},
        {"app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", V::Unsafe},
        {"launch.jpg.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", V::Unsafe},
        {"tool.jar", Bytes(kZip, sizeof kZip), V::Unsafe},
        {"page.html", "<html><script>alert(1)</script></html>", V::Unsafe},
        {"image.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script/></svg>", V::Unsafe},
        {"macro.vbs", "MsgBox 1\n", V::Unsafe},
        {"source.c", "int main(void) { return 0; }\n", V::Unsafe},
        {"README", "plain words\n", V::Unsafe},
        {"empty.txt", "", V::NotFound},
        {"photo.jpg", "", V::NotFound},
        {"executable.jpg", jpeg, V::Unsafe, true},
    };
    // Collected in the order of the calls, because the comparison at the end is between whole
    // vectors: a path too many, missing or out of order fails it.
    std::vector<std::wstring> opened;
    for (const Case& c : cases) {
        const fs::path path = root / c.name;
        if (!c.bytes.empty())
            Write(path, c.bytes);
        // The bytes are those of the first row, which is opened, so the added execute bit is what
        // makes this row Unsafe.
        if (c.executable)
            fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
        const std::wstring wide = Utf8ToWide(path.string());
        EXPECT_EQ(LaunchReceivedFile(wide), c.expected) << c.name;
        if (c.expected == V::Open)
            opened.push_back(wide);
    }
    // The copy may carry the execute bits of its source. They are all removed and reading by the
    // owner is given back, so that the refusal comes from the program's content and not from its
    // permissions.
    fs::copy_file("/bin/true", root / "disguised.jpg");
    fs::permissions(root / "disguised.jpg", fs::perms::all, fs::perm_options::remove);
    fs::permissions(root / "disguised.jpg", fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(LaunchReceivedFile(Utf8ToWide((root / "disguised.jpg").string())), V::Unsafe) << "a program as a picture";
    // The link leads to the picture that the first row opened, so it is the link itself that is
    // refused.
    fs::create_symlink(root / "사진.jpg", root / "link.jpg");
    EXPECT_EQ(LaunchReceivedFile(Utf8ToWide((root / "link.jpg").string())), V::Unsafe) << "a link may lead anywhere";
    // A relative path gives Unsafe, where the absent missing.jpg gave NotFound.
    EXPECT_EQ(LaunchReceivedFile(L"relative/사진.jpg"), V::Unsafe);
    EXPECT_EQ(launcher.documents, opened) << "exactly the allowed files reach the desktop";
}

TEST(ReceivedFileOpener, PicturesAndSoundsThatRunOrFetchAreRefusedWhateverTheirName) {
    TempHome home;
    RecordingLauncher launcher;
    // An EPS picture is PostScript for the interpreter its handler runs; a playlist makes a player fetch what it
    // lists. Both pass as "image/" or "audio/" unless the type is judged with what it derives from.
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n(/etc/passwd) (r) file\nshowpage\n%%EOF\n";
    const std::string m3u = "#EXTM3U\n#EXTINF:-1,radio\nhttp://192.0.2.1/stream.mp3\n";
    const std::string pls = "[playlist]\nFile1=http://192.0.2.1/stream\nNumberOfEntries=1\nVersion=2\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The same bytes come under their own name and under an accepted one, such as eps as
    // drawing.eps and as photo.jpg.
    const Case cases[] = {
        {"drawing.eps", eps}, {"photo.jpg", eps}, {"radio.m3u", m3u}, {"radio.m3u8", m3u},
        {"song.mp3", m3u},    {"radio.pls", pls}, {"song.ogg", pls},  {"page.ps", "%!PS-Adobe-3.0\nshowpage\n"},
    };
    for (const Case& c : cases) {
        const fs::path path = home.Root() / c.name;
        Write(path, c.bytes);
        EXPECT_EQ(LaunchReceivedFile(Utf8ToWide(path.string())), ReceivedFileVerdict::Unsafe) << c.name;
    }
    EXPECT_TRUE(launcher.documents.empty());

    struct Type {
        const wchar_t* name;
        bool openable;
    };
    // Asks the type rule directly, without a file. image/x-eps is refused and image/x-canon-cr2
    // accepted, so the part before the slash does not decide.
    const Type types[] = {
        {L"image/x-eps", false},      {L"image/x-gzeps", false},     {L"application/postscript", false},
        {L"audio/x-mpegurl", false},  {L"audio/mpegurl", false},     {L"audio/x-scpls", false},
        {L"audio/x-ms-asx", false},   {L"video/vnd.mpegurl", false}, {L"image/jpeg", true},
        {L"image/x-canon-cr2", true}, {L"audio/ogg", true},          {L"video/mp4", true},
    };
    for (const Type& t : types)
        EXPECT_EQ(IsOpenableDataType(t.name), t.openable) << WideToUtf8(t.name);
}

TEST(ReceivedFileOpener, NoSignerIsEverFoundSoRefusedProgramsAreWarnedAbout) {
    TempHome home;
    const fs::path program = home.Root() / "setup.exe";
    Write(program, "MZ\x90\x00\x03\x00");
    CFileSignInfo info(Utf8ToWide(program.string()));
    // Filled beforehand, because GetSignerNames has to empty the names even when it returns 0;
    // otherwise a caller could show the signer of an earlier file.
    tagSignerNames names{L"stale", L"stale", L"stale"};
    EXPECT_EQ(info.Open(), 0);
    EXPECT_EQ(info.GetSignerNames(names), 0);
    EXPECT_TRUE(names.signer.empty() && names.issuer.empty() && names.counterSigner.empty());
    // Closing is allowed after an Open that returned 0, and a second time.
    info.Close();
    info.Close();
}

TEST(ReceivedFileOpener, FoldersAreShownThroughTheLauncherAndExecuteBitsCanBeCleared) {
    TempHome home;
    RecordingLauncher launcher;
    const fs::path file = home.Root() / "a.jpg";
    Write(file, "x");
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    const std::wstring wide = Utf8ToWide(file.string());
    EXPECT_TRUE(HasExecutePermission(wide));
    EXPECT_TRUE(RemoveExecutePermission(wide));
    EXPECT_FALSE(HasExecutePermission(wide));
    EXPECT_TRUE((fs::status(file).permissions() & fs::perms::owner_read) != fs::perms::none) << "reading stays";
    // A path without a file returns false, so the caller can tell that no bit was cleared.
    EXPECT_FALSE(RemoveExecutePermission(Utf8ToWide((home.Root() / "gone").string())));

    EXPECT_TRUE(ShowReceivedFileInFolder(wide));
    EXPECT_EQ(launcher.shown, std::vector<std::wstring>{wide});
    EXPECT_TRUE(launcher.documents.empty());
}

}  // namespace
