// The photo editor's picture work on a canvas-sized picture (600 x 450): each ready-made effect at the strength the
// editor applies to the picture, and the adjustable effects one at a time (the sharpen at its widest radius is the
// costliest), each beside the work every one of them does anyway (a copy of the picture and a 24-bit lock round
// trip), printed as a ratio of it.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageEffect.h"
#include "platform/gdiplus/PhotoFilters.h"

namespace {

using namespace Gdiplus;

constexpr int kWidth = 600;
constexpr int kHeight = 450;

// A picture with detail everywhere, so no effect meets flat areas only.
const Bitmap& Picture() {
    static const std::unique_ptr<Bitmap> picture = [] {
        auto bitmap = std::make_unique<Bitmap>(kWidth, kHeight, PixelFormat24bppRGB);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                bitmap->SetPixel(x, y, Color(BYTE(x * 7 + y), BYTE(y * 3), BYTE((x ^ y) & 0xFF)));
        return bitmap;
    }();
    return *picture;
}

std::unique_ptr<Bitmap> Copy() {
    return std::unique_ptr<Bitmap>(static_cast<Bitmap*>(const_cast<Bitmap&>(Picture()).Clone()));
}

void Run(benchmark::State& state, const std::function<void(Bitmap*)>& work) {
    for (auto _ : state) {
        std::unique_ptr<Bitmap> bitmap = Copy();
        work(bitmap.get());
        benchmark::DoNotOptimize(bitmap.get());
    }
}

void Baseline(benchmark::State& state) {
    Run(state, [](Bitmap* bitmap) {
        const Rect all(0, 0, kWidth, kHeight);
        BitmapData data{};
        bitmap->LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, &data);
        bitmap->UnlockBits(&data);
    });
}

struct Named {
    const char* name;
    std::function<void(Bitmap*)> work;
};

const std::vector<Named>& Effects() {
    static const std::vector<Named> effects = {
        {"Water", [](Bitmap* b) { ApplyWater(b, 15, true); }},
        {"Water2", [](Bitmap* b) { ApplyWater(b, 15, false); }},
        {"TimeWarp2", [](Bitmap* b) { ApplyTimeWarp(b, 15, false); }},
        {"Pixelate", [](Bitmap* b) { ApplyPixelate(b, 5, true); }},
        {"RandomJitter", [](Bitmap* b) { ApplyRandomJitter(b); }},
        {"Gray", [](Bitmap* b) { ApplyGrayscale(b); }},
        {"Emboss", [](Bitmap* b) { ApplyEmboss(b); }},
        {"BrightContrast",
         [](Bitmap* b) {
             CImageEffect effect;
             tagBrightContParam p{40, 30};
             effect.SetBrightcont(&p);
             effect.ImageEffectUpdateBitmap(b);
         }},
        {"HueSaturation",
         [](Bitmap* b) {
             CImageEffect effect;
             tagHueSatParam p{40, 30, 10};
             effect.SetHuesauration(&p);
             effect.ImageEffectUpdateBitmap(b);
         }},
        {"Blur10",
         [](Bitmap* b) {
             CImageEffect effect;
             tagBlurParam p{10.0f, 1};
             effect.SetBlur(&p);
             effect.ImageEffectUpdateBitmap(b);
         }},
        {"Sharpen255",
         [](Bitmap* b) {
             CImageEffect effect;
             tagSharpenParam p{255.0f, 100.0f};
             effect.SetSharpen(&p);
             effect.ImageEffectUpdateBitmap(b);
         }},
    };
    return effects;
}

// Prints the usual table, then each effect as a multiple of the baseline.
class RatioReporter : public TimeKeepingReporter {
public:
    void Finalize() override {
        const double baseline = m_times["Baseline"];
        if (baseline > 0) {
            for (const Named& effect : Effects())
                GetOutputStream() << "  " << effect.name << ": " << m_times[effect.name] / baseline
                                  << " x the copy and lock\n";
        }
        ConsoleReporter::Finalize();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Baseline", Baseline)->Unit(benchmark::kMillisecond);
    for (const Named& effect : Effects()) {
        benchmark::RegisterBenchmark(effect.name, [&effect](benchmark::State& state) {
            Run(state, effect.work);
        })->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
