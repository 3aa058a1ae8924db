// Writes an endlessly looping animated GIF from indexed frames over one global palette. The picture layer saves
// single-frame GIFs only; the connecting animation needs every frame and its delay in one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CGifAnimationWriter {
public:
    // palette: up to 256 opaque colours as 0xAARRGGBB (alpha ignored).
    CGifAnimationWriter(int width, int height, std::vector<std::uint32_t> palette);

    // indices: width * height palette indices, row by row; delay in hundredths of a second.
    void AddFrame(std::vector<std::uint8_t> indices, int delay);
    bool Save(const std::string& path) const;

    // The palette index nearest to an opaque colour.
    std::uint8_t Nearest(std::uint32_t argb) const;
    // Pixels of this palette index show what lies behind the picture, and each frame is cleared before the next.
    void SetTransparentIndex(std::uint8_t index) { m_transparent = index; }

private:
    int m_width;
    int m_height;
    int m_tableBits;  // the global table holds 2^bits entries
    std::vector<std::uint32_t> m_palette;
    int m_transparent = -1;
    struct Frame {
        std::vector<std::uint8_t> indices;
        int delay;
    };
    std::vector<Frame> m_frames;
};
