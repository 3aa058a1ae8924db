// A bubble's link command and a file bubble's transfer text, as a peer might shape them, and a received file's name.
// The first byte chooses:
//  0 to 84    the input is a link command: only http and https addresses with a host come out as something to open,
//             and a hover text exists exactly for those;
//  85 to 169  the input is a transfer text: written back and read again it gives the same seven fields, and the
//             written text always has exactly six separators;
//  170 and up the input is a sent name and extension (split at the first NUL): the saved name lies directly inside
//             the download folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chat/ChatFileTransfer.h"
#include "chat/LinkCommand.h"
#include "chat/ReceivedFileName.h"
#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

void Command(const std::wstring& command) {
    const LinkCommand parsed = ParseLinkCommand(command);
    if (!parsed.webAddress.empty()) {
        if (parsed.kind != LinkCommandKind::Link && parsed.kind != LinkCommandKind::WebAddress)
            std::abort();
        if (!StartsWith(parsed.webAddress, L"http://") && !StartsWith(parsed.webAddress, L"https://"))
            std::abort();
        for (wchar_t c : parsed.webAddress) {
            if (c <= 0x20 || c >= 0x7F)  // the canonical form is plain ASCII without spaces
                std::abort();
        }
    }
    if (LinkHoverText(command).empty() != parsed.webAddress.empty())
        std::abort();
}

void Transfer(const std::wstring& text) {
    const tagChatTransferText parsed = SplitTransferText(text);
    const std::wstring written = FormatTransferText(parsed);
    std::size_t separators = 0;
    for (wchar_t c : written)
        separators += c == L'|';
    if (separators != 6 || !(SplitTransferText(written) == parsed))
        std::abort();
}

void Name(const std::wstring& input) {
    static const std::wstring folder = Utf8ToWide((vorbel_fuzz::Folder() / "downloads").string()) + L"/";
    std::filesystem::create_directories(WideToUtf8(folder));
    const std::size_t nul = input.find(L'\0');
    const std::wstring sent = input.substr(0, nul);
    const std::wstring extension = nul == std::wstring::npos ? L"" : input.substr(nul + 1);
    const std::wstring name = MakeNumberedFileName(folder, MakeReceivedFileName(L"", sent, extension, 'F', L"k"));
    if (!IsPathInsideFolder(folder, folder + name) || WideToUtf8(name).size() > 255)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::wstring text = Utf8ToWide(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    if (data[0] < 85)
        Command(text);
    else if (data[0] < 170)
        Transfer(text);
    else
        Name(text);
    return 0;
}
