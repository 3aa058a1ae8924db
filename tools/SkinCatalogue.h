// Every picture of the default skin: its file under the skin folder, its size and the function that draws it.
// The sizes are the ones the windows lay out by (caption 29 high, caption button cells 16 by 16, the slider's
// 34 by 3 bar and 9 by 9 thumb, the message-box buttons 78 by 29, ...); see the comments in the table.
#pragma once

#include <vector>

class CCanvas;

struct SkinPicture {
    const wchar_t* file;  // relative to the skin folder, '/' separated
    int width;
    int height;
    void (*paint)(CCanvas& canvas);
};

const std::vector<SkinPicture>& SkinPictures();

// The connecting animation of the login view, written as an animated GIF.
constexpr const wchar_t* kLoadingAnimationFile = L"ico_loading.gif";
constexpr int kLoadingAnimationSize = 23;
constexpr int kLoadingAnimationFrames = 12;
constexpr int kLoadingAnimationDelay = 8;  // hundredths of a second per frame
void PaintLoadingFrame(CCanvas& canvas, int frame);
