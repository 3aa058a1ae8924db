// The shell layer: file information and system image lists by type, and the "open" verb, which hands the desktop
// only web pages and existing local documents and folders. Opening is caught by URL handlers, so no program starts.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QTextBrowser>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/Files.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/shell/Shell.h"
#include "platform/windows/WinUser.h"
#include "tests/support/TempHome.h"

namespace {

// Paths may hold Korean names, which the C locale of the standard library cannot widen.
std::wstring Wide(const std::filesystem::path& path) {
    // The path's bytes are read as UTF-8 by QString, whatever locale the process runs in.
    return QString::fromStdString(path.string()).toStdWString();
}

// Measures an icon through a bitmap made from it; the handle stays with the caller, who destroys
// it afterwards.
int IconWidth(HICON icon) {
    Gdiplus::Bitmap picture(icon);
    return int(picture.GetWidth());
}

TEST(Shell, FileInformationByType) {
    TempHome home;
    SHFILEINFOW a{}, b{}, png{}, folder{};
    // With SHGFI_USEFILEATTRIBUTES the name and the given attribute decide the type, so none of
    // these paths has to exist.
    ASSERT_NE(SHGetFileInfoW(L"/x/a.txt", FILE_ATTRIBUTE_NORMAL, &a, sizeof a,
                             SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
              0u);
    // The other case of the extension and the absent folder must not matter: this has to give the
    // same index as "/x/a.txt".
    ASSERT_NE(
        SHGetFileInfoW(L"b.TXT", FILE_ATTRIBUTE_NORMAL, &b, sizeof b, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES),
        0u);
    ASSERT_NE(SHGetFileInfoW(L"*.png", FILE_ATTRIBUTE_NORMAL, &png, sizeof png,
                             SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
              0u);
    // The name has no extension; the directory attribute alone makes this a folder.
    ASSERT_NE(SHGetFileInfoW(L"/x/y", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof folder,
                             SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(a.iIcon, b.iIcon);  // one index per type
    EXPECT_NE(a.iIcon, png.iIcon);
    EXPECT_NE(a.iIcon, folder.iIcon);
    EXPECT_NE(std::wstring(a.szTypeName), L"");
    EXPECT_NE(std::wstring(a.szTypeName), std::wstring(png.szTypeName));

    // Icons at the asked sizes; the caller owns them.
    SHFILEINFOW icon{};
    // Without a size flag the large icon comes back, 32 wide; SHGFI_SMALLICON below asks for 16.
    ASSERT_NE(SHGetFileInfoW(L"*.zip", FILE_ATTRIBUTE_NORMAL, &icon, sizeof icon, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(IconWidth(icon.hIcon), 32);
    // The same structure is filled again by the next call, which overwrites hIcon, so each handle
    // is destroyed before that.
    DestroyIcon(icon.hIcon);
    ASSERT_NE(SHGetFileInfoW(L"*.zip", FILE_ATTRIBUTE_NORMAL, &icon, sizeof icon,
                             SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(IconWidth(icon.hIcon), 16);
    DestroyIcon(icon.hIcon);

    // Without the name-only flag the file itself must be there.
    const auto file = home.Root() / "notes.txt";
    std::ofstream(file) << "hello";
    // The attribute argument is 0 and the name-only flag is absent, so the answer depends on the
    // disk: 0 for the missing file here, success for the one just written.
    EXPECT_EQ(SHGetFileInfoW((home.Root() / "missing.txt").wstring().c_str(), 0, &icon, sizeof icon, SHGFI_ICON), 0u);
    ASSERT_NE(SHGetFileInfoW(file.wstring().c_str(), 0, &icon, sizeof icon, SHGFI_ICON | SHGFI_DISPLAYNAME), 0u);
    EXPECT_EQ(std::wstring(icon.szDisplayName), L"notes.txt");
    DestroyIcon(icon.hIcon);
    // An empty name has no type to look up, so it fails even when the file need not exist.
    EXPECT_EQ(SHGetFileInfoW(L"", 0, &icon, sizeof icon, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES), 0u);
}

TEST(Shell, SystemImageLists) {
    // One index is fetched once and then used in all four lists: a type's index has to mean the
    // same entry at every size.
    SHFILEINFOW info{};
    ASSERT_NE(SHGetFileInfoW(L"a.pdf", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                             SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES),
              0u);
    struct Case {
        int list;
        int size;
    };
    const Case cases[] = {{SHIL_SMALL, 16}, {SHIL_LARGE, 32}, {SHIL_EXTRALARGE, 48}, {SHIL_JUMBO, 256}};
    for (const Case& c : cases) {
        IImageList* list = nullptr;
        ASSERT_EQ(SHGetImageList(c.list, IID_IImageList, reinterpret_cast<void**>(&list)), S_OK);
        int cx = 0, cy = 0;
        list->GetIconSize(&cx, &cy);
        EXPECT_EQ(cx, c.size);
        int count = 0;
        list->GetImageCount(&count);
        // The index must lie inside this list, whichever size it is.
        EXPECT_GT(count, info.iIcon);
        HICON icon = nullptr;
        ASSERT_EQ(list->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon), S_OK);
        EXPECT_EQ(IconWidth(icon), c.size);
        DestroyIcon(icon);
        // The variable still holds the handle destroyed above, so the null check after this call
        // proves that a failed GetIcon clears its output.
        EXPECT_EQ(list->GetIcon(count + 5, ILD_TRANSPARENT, &icon), E_INVALIDARG);
        EXPECT_EQ(icon, nullptr);
        // SHGetImageList hands out a reference, which is given back here for each list.
        list->Release();
    }
    void* other = nullptr;
    // A known list asked for under a foreign interface and an unknown list number fail with
    // different codes.
    EXPECT_EQ(SHGetImageList(SHIL_LARGE, IID_IStream, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(SHGetImageList(99, IID_IImageList, &other), E_INVALIDARG);
}

// Catches what the desktop would be asked to open. A text browser's signal stands in as the URL handler: handlers
// are called by name, and the signal needs no code generation of ours.
class ShellOpen : public ::testing::Test {
protected:
    // QDesktopServices invokes the handler by its method name with the URL; the signal fires and
    // the connected lambda records it. The connection is direct within this thread, so a URL is in
    // m_opened as soon as the handler has been invoked, without an event loop.
    void SetUp() override {
        QObject::connect(&m_receiver, &QTextBrowser::anchorClicked,
                         [this](const QUrl& url) { m_opened.push_back(url.toString().toStdString()); });
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_receiver, "anchorClicked");
    }
    // URL handlers are registered for the whole process, while the receiver lives only as long as
    // this fixture, so they are removed before it goes.
    void TearDown() override {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // ShellExecuteW returns its status dressed as a handle: above 32 is success, anything else is
    // an SE_ERR code. Casting to an integer lets the tables compare both.
    static INT_PTR Open(const wchar_t* verb, const std::wstring& file, const wchar_t* parameters = nullptr) {
        return reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, verb, file.c_str(), parameters, nullptr, SW_SHOWNORMAL));
    }
    // Expected URLs go through the same toString conversion as the recorded ones, so spaces and
    // Korean letters in a path are written alike on both sides.
    static std::string FileUrl(const std::filesystem::path& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString().toStdString();
    }

    // Every scheme a faulty check could let through goes to the recorder too.
    static constexpr const char* kSchemes[] = {"http", "https", "file", "ftp", "mailto", "javascript", "mms"};
    QTextBrowser m_receiver;
    // What the handlers received, in order. The tests clear it before each case, so its size tells
    // whether that case opened exactly one thing or nothing.
    std::vector<std::string> m_opened;
};

TEST_F(ShellOpen, WebAddressesOnlyHttpAndHttps) {
    struct Case {
        const wchar_t* verb;
        const wchar_t* address;
        INT_PTR expected;  // 0: any success value
        const char* opened;
    };
    const Case cases[] = {
        {L"open", L"https://example.com/a?id=7", 0, "https://example.com/a?id=7"},
        {nullptr, L"HTTP://Example.com/", 0, "http://example.com/"},
        {L"open", L"http://www.example.com/한글", 0, "http://www.example.com/한글"},
        {L"open", L"ftp://example.com/file", SE_ERR_ACCESSDENIED, nullptr},
        {L"open", L"mms://example.com/stream", SE_ERR_ACCESSDENIED, nullptr},
        {L"open", L"mailto:someone@example.com", SE_ERR_ACCESSDENIED, nullptr},
        {L"open", L"javascript:alert(1)", SE_ERR_ACCESSDENIED, nullptr},
        {L"open", L"file:///etc/passwd", SE_ERR_ACCESSDENIED, nullptr},
        {L"open", L"http://", SE_ERR_ACCESSDENIED, nullptr},
        {L"print", L"https://example.com/", SE_ERR_NOASSOC, nullptr},
        {L"explore", L"https://example.com/", SE_ERR_NOASSOC, nullptr},
    };
    for (const Case& c : cases) {
        m_opened.clear();
        const INT_PTR result = Open(c.verb, c.address);
        if (c.expected == 0)
            EXPECT_GT(result, 32) << c.address;
        else
            EXPECT_EQ(result, c.expected) << c.address;
        if (c.opened) {
            ASSERT_EQ(m_opened.size(), 1u) << c.address;
            // Both sides are compared as parsed URLs, not as text, so a difference only in how a
            // character is encoded does not fail the case.
            EXPECT_EQ(QUrl(QString::fromStdString(m_opened[0])), QUrl(QString::fromUtf8(c.opened))) << c.address;
        } else {
            // An error code is not enough: a refused address must not have reached the desktop
            // either.
            EXPECT_TRUE(m_opened.empty()) << c.address;
        }
    }
}

TEST_F(ShellOpen, LocalDocumentsAndFoldersButNoPrograms) {
    TempHome home;
    const auto root = home.Root();
    const auto document = root / "사진 1.jpg";
    std::ofstream(document) << "\xFF\xD8\xFF\xE0 picture";
    const auto folder = root / "Downloads";
    std::filesystem::create_directories(folder);
    // Files written through a stream get no execute permission, so the refusal of these scripts
    // cannot rest on the permission bits. The second script has no interpreter line, which leaves
    // its name as the sign of a program.
    std::ofstream(root / "run.sh") << "#!/bin/sh\necho hi\n";
    std::ofstream(root / "quiet.sh") << "echo hi\n";
    std::ofstream(root / "app.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
    std::ofstream(root / "setup.exe") << "MZ\x90";
    // A real program is copied twice: once without an extension and once under a picture's name.
    // The second must be refused although document pictures with the same extension open.
    std::filesystem::copy_file("/bin/true", root / "program");
    std::filesystem::copy_file("/bin/true", root / "disguised.jpg");

    struct Case {
        const wchar_t* verb;
        std::wstring file;
        INT_PTR expected;  // 0: any success value
        std::string opened;
    };
    // The codes tell the reasons apart. A full path with nothing there, or an empty one, is "file
    // not found"; a relative path or a bare program name is denied. "explore" takes folders only,
    // so the document that opens with "open" is denied with it, and "runas" is no known verb even
    // for that document.
    const Case cases[] = {
        {L"open", Wide(document), 0, FileUrl(document)},
        {nullptr, Wide(folder), 0, FileUrl(folder)},
        {L"explore", Wide(folder), 0, FileUrl(folder)},
        {L"explore", Wide(document), SE_ERR_ACCESSDENIED, ""},
        {L"open", Wide(root / "missing.txt"), SE_ERR_FNF, ""},
        {L"open", L"relative/notes.txt", SE_ERR_ACCESSDENIED, ""},
        {L"open", L"notepad", SE_ERR_ACCESSDENIED, ""},
        {L"open", Wide(root / "run.sh"), SE_ERR_ACCESSDENIED, ""},
        {L"open", Wide(root / "quiet.sh"), SE_ERR_ACCESSDENIED, ""},
        {L"open", Wide(root / "app.desktop"), SE_ERR_ACCESSDENIED, ""},
        {L"open", Wide(root / "setup.exe"), SE_ERR_ACCESSDENIED, ""},
        {L"open", Wide(root / "program"), SE_ERR_ACCESSDENIED, ""},
        {L"open", Wide(root / "disguised.jpg"), SE_ERR_ACCESSDENIED, ""},
        {L"runas", Wide(document), SE_ERR_NOASSOC, ""},
        {L"open", L"", SE_ERR_FNF, ""},
    };
    for (const Case& c : cases) {
        m_opened.clear();
        const INT_PTR result = Open(c.verb, c.file);
        if (c.expected == 0)
            EXPECT_GT(result, 32) << c.file;
        else
            EXPECT_EQ(result, c.expected) << c.file;
        // An empty string in the table means that nothing may be opened.
        if (c.opened.empty()) {
            EXPECT_TRUE(m_opened.empty()) << c.file;
        } else {
            ASSERT_EQ(m_opened.size(), 1u) << c.file;
            EXPECT_EQ(m_opened[0], c.opened) << c.file;
        }
    }
}

// Calls naming "explorer" are served by opening a folder through the desktop: for a selection that
// is the folder holding the file, and the file itself is not passed on.
TEST_F(ShellOpen, FileManagerShowsTheFolderOfASelection) {
    TempHome home;
    // The Korean name with a space in it exercises both the quoted and the unquoted parameter
    // forms, as well as the conversion to a URL.
    const auto folder = home.Root() / "받은 파일";
    std::filesystem::create_directories(folder);
    const auto file = folder / "report.pdf";
    std::ofstream(file) << "%PDF-1.4";

    struct Case {
        std::wstring parameters;
        INT_PTR expected;
        std::string opened;
    };
    // Selecting report.pdf gives its parent folder, with or without "/e," and quotes. Selecting
    // gone.pdf fails although its folder exists, so the selected file is checked too. A plain
    // parameter has to be a folder, which turns away the file and "calc".
    const Case cases[] = {
        {L"/e,/select,\"" + Wide(file) + L"\"", 0, FileUrl(folder)},
        {L"/select," + Wide(file), 0, FileUrl(folder)},
        {Wide(folder), 0, FileUrl(folder)},
        {L"\"" + Wide(folder) + L"\"", 0, FileUrl(folder)},
        {L"/e,/select,\"" + Wide(folder / "gone.pdf") + L"\"", SE_ERR_FNF, ""},
        {Wide(file), SE_ERR_ACCESSDENIED, ""},  // a file is not a folder to show
        {L"calc", SE_ERR_ACCESSDENIED, ""},
        {L"/root,C:\\", SE_ERR_PNF, ""},  // not a folder here
    };
    for (const Case& c : cases) {
        m_opened.clear();
        // The target travels in the parameters here, while the file argument is only the word
        // "explorer"; another bare name, "notepad", is denied in the test above.
        const INT_PTR result = Open(L"open", L"explorer", c.parameters.c_str());
        if (c.expected == 0)
            EXPECT_GT(result, 32) << c.parameters;
        else
            EXPECT_EQ(result, c.expected) << c.parameters;
        if (c.opened.empty()) {
            EXPECT_TRUE(m_opened.empty()) << c.parameters;
        } else {
            ASSERT_EQ(m_opened.size(), 1u) << c.parameters;
            EXPECT_EQ(m_opened[0], c.opened) << c.parameters;
        }
    }
}

}  // namespace
