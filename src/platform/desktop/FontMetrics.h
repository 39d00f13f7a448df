#pragma once
// The font files the desktop draws text with, and their metrics without a
// window (for headless layout checks that must measure as the screen does).

namespace eng::desk {

/// Font files per face (regular, bold, CJK), the first existing one wins.
inline constexpr const char* kFontCandidates[][3] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr},
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", nullptr},
};

}  // namespace eng::desk
