// vorbel-assetgen: draws the default skin, the emoticons and the built-in stickers and synthesises the alarm sounds
// into an install folder.
//   vorbel-assetgen <install root>
// writes <root>/skin/..., <root>/Emoticon/..., <root>/Bin/emoticons.xml, <root>/sticker/... and <root>/Sound/...;
//   vorbel-assetgen --demo-stickers <folder> <source.cpp>
// draws the local service's demo sticker categories into the folder and writes the source that compiles them in.
// The exit code is 0 only when every file was written.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/windows/Afx.h"
#include "tools/AlarmSounds.h"
#include "tools/Canvas.h"
#include "tools/EmoticonArt.h"
#include "tools/GifAnimationWriter.h"
#include "tools/SkinCatalogue.h"
#include "tools/SkinPalette.h"
#include "tools/StickerFiles.h"
#include "tools/ToneSynth.h"

namespace {

std::string g_root;
std::string g_demoStickerFolder;
std::string g_demoStickerSource;

std::wstring Widen(const std::string& utf8) {
    std::wstring out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        wchar_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(code);
        i += extra + 1;
    }
    return out;
}

std::string Narrow(const std::wstring& ascii) {
    return std::string(ascii.begin(), ascii.end());
}

bool WriteSkin(const std::string& skinFolder) {
    bool ok = true;
    for (const SkinPicture& picture : SkinPictures()) {
        std::filesystem::path path = std::filesystem::path(skinFolder) / Narrow(picture.file);
        std::filesystem::create_directories(path.parent_path());
        CCanvas canvas(picture.width, picture.height);
        picture.paint(canvas);
        const bool jpeg = path.extension() == ".jpg";
        if (!(jpeg ? canvas.SaveJpeg(Widen(path.string())) : canvas.SavePng(Widen(path.string())))) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            ok = false;
        }
    }
    // The connecting animation: every frame lies on the line from white to the accent, so a palette along that
    // line holds all of them exactly enough.
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < 64; ++i)
        palette.push_back(skin::Mix(skin::kWhite, skin::kAccent, float(i) / 63.0f));
    CGifAnimationWriter gif(kLoadingAnimationSize, kLoadingAnimationSize, palette);
    for (int frame = 0; frame < kLoadingAnimationFrames; ++frame) {
        CCanvas canvas(kLoadingAnimationSize, kLoadingAnimationSize);
        PaintLoadingFrame(canvas, frame);
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < kLoadingAnimationSize; ++y)
            for (int x = 0; x < kLoadingAnimationSize; ++x)
                indices.push_back(gif.Nearest(canvas.Pixel(x, y)));
        gif.AddFrame(std::move(indices), kLoadingAnimationDelay);
    }
    std::filesystem::path gifPath = std::filesystem::path(skinFolder) / Narrow(kLoadingAnimationFile);
    if (!gif.Save(gifPath.string())) {
        std::fprintf(stderr, "cannot write %s\n", gifPath.string().c_str());
        ok = false;
    }
    return ok;
}

bool WriteSounds(const std::string& soundFolder) {
    std::filesystem::create_directories(soundFolder);
    bool ok = true;
    for (const AlarmSound& sound : AlarmSounds()) {
        CToneSynth synth(sound.seconds);
        sound.compose(synth);
        synth.Finish();
        std::filesystem::path path = std::filesystem::path(soundFolder) / sound.file;
        if (!synth.SaveWave(path.string())) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            ok = false;
        }
    }
    return ok;
}

bool WriteEmoticons(const std::filesystem::path& root) {
    const std::filesystem::path pictureFolder = root / "Emoticon";
    std::filesystem::create_directories(pictureFolder);
    std::filesystem::create_directories(root / "Bin");
    bool ok = true;
    for (const EmoticonArt& emoticon : Emoticons()) {
        const std::filesystem::path path = pictureFolder / (Narrow(emoticon.name) + ".png");
        CCanvas canvas(kEmoticonSize, kEmoticonSize);
        emoticon.paint(canvas);
        const bool jpeg = path.extension() == ".jpg";
        if (!(jpeg ? canvas.SaveJpeg(Widen(path.string())) : canvas.SavePng(Widen(path.string())))) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            ok = false;
        }
    }
    const std::filesystem::path documentPath = root / "Bin" / "emoticons.xml";
    std::ofstream document(documentPath, std::ios::binary | std::ios::trunc);
    document << EmoticonDocument();
    if (!document.flush()) {
        std::fprintf(stderr, "cannot write %s\n", documentPath.string().c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

// Runs the generation inside the application object, where the picture layer (fonts, text) is ready.
class CAssetGeneratorApp : public CWinApp {
public:
    BOOL InitInstance() override {
        if (!g_demoStickerSource.empty()) {
            m_exitCode = WriteDemoStickerSource(g_demoStickerFolder, g_demoStickerSource) ? 0 : 1;
            return FALSE;
        }
        if (g_root.empty()) {
            std::fprintf(stderr, "usage: vorbel-assetgen <install root> | --demo-stickers <folder> <source.cpp>\n");
            return FALSE;
        }
        bool skinOk = WriteSkin((std::filesystem::path(g_root) / "skin").string());
        bool emoticonsOk = WriteEmoticons(std::filesystem::path(g_root));
        bool soundOk = WriteSounds((std::filesystem::path(g_root) / "Sound").string());
        bool stickersOk = WriteBuiltInStickers(std::filesystem::path(g_root));
        m_exitCode = skinOk && emoticonsOk && soundOk && stickersOk ? 0 : 1;
        return FALSE;  // nothing to run: no message loop
    }
    int ExitInstance() override { return m_exitCode; }

private:
    int m_exitCode = 2;
};

CAssetGeneratorApp theGenerator;

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--demo-stickers") {
        g_demoStickerFolder = argv[2];
        g_demoStickerSource = argv[3];
    } else if (argc > 1) {
        g_root = argv[1];
    }
    // A build runs without a desktop session; the toolkit wants a private runtime folder, so it gets one of its own
    // for the run instead of complaining.
    std::string runtime;
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (!given || !*given) {
        char folder[] = "/tmp/vorbel-assetgen-XXXXXX";
        if (::mkdtemp(folder)) {
            runtime = folder;
            ::setenv("XDG_RUNTIME_DIR", folder, 1);
        }
    }
    const int code = AfxWinMain(argc, argv);
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return code;
}
