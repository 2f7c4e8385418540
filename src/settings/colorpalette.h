/*
 * Packs a colour choice into one signed 32-bit number and lists the choices on offer. The top bit
 * tells the two kinds apart: without it the low three bytes are red, green and blue, with it the
 * low byte is a system colour index. Test isSystem() before taking a value apart, because the
 * accessors do not check the kind.
 */
#pragma once

#include "stringkeys.h"

#include <QtGlobal>

#include <array>
#include <cstdint>

namespace velmora {

// A 32-bit colour value: 0x00BBGGRR is an RGB colour, 0x800000nn system colour nn.
namespace colorvalue {
inline constexpr std::uint32_t systemFlag = 0x80000000u;
inline constexpr qint32 fromRgb(int r, int g, int b) {
    // Red takes the lowest byte: fromRgb(255, 224, 192) gives 0x00C0E0FF. Each part must lie in 0
    // to 255, as a larger one spills into its neighbour.
    return qint32(r | (g << 8) | (b << 16));
}
inline constexpr qint32 system(int index) {
    // The flag is the sign bit, so system colours are negative as qint32: system(7) is 0x80000007.
    return qint32(systemFlag | std::uint32_t(index));
}
inline constexpr bool isSystem(qint32 value) {
    return (std::uint32_t(value) & systemFlag) != 0;
}
inline constexpr int systemIndex(qint32 value) {
    return int(std::uint32_t(value) & 0xFFu);
}
inline constexpr int red(qint32 value) {
    // On a system colour this returns the index instead, 7 for 0x80000007.
    return value & 0xFF;
}
inline constexpr int green(qint32 value) {
    return (value >> 8) & 0xFF;
}
inline constexpr int blue(qint32 value) {
    return (value >> 16) & 0xFF;
}

inline constexpr int windowBackground = 5;
inline constexpr int windowText = 8;
inline constexpr int menuText = 7;
inline constexpr int buttonText = 18;

inline constexpr qint32 white = fromRgb(255, 255, 255);
inline constexpr qint32 black = fromRgb(0, 0, 0);
} // namespace colorvalue

// The nine colours the Options dialog offers, the same for table and text colour
// but for "Black", which is a system colour in both.
struct PaletteEntry {
    QStringView captionKey;
    qint32 background;
    qint32 text;
};

// Black holds 0x80000007 as background and 0x80000012 as text, so a stored value has to be looked
// up in the column it belongs to. Neither equals colorvalue::black, which is 0.
inline constexpr std::array<PaletteEntry, 9> colorPalette = {{
    {key::optionswhite_frm, colorvalue::fromRgb(255, 255, 255), colorvalue::fromRgb(255, 255, 255)},
    {key::optionsblack_frm, colorvalue::system(colorvalue::menuText),
     colorvalue::system(colorvalue::buttonText)},
    {key::optionsgray_frm, colorvalue::fromRgb(224, 224, 224), colorvalue::fromRgb(224, 224, 224)},
    {key::optionsyellow_frm, colorvalue::fromRgb(255, 255, 192),
     colorvalue::fromRgb(255, 255, 192)},
    {key::optionsblue_frm, colorvalue::fromRgb(0, 0, 255), colorvalue::fromRgb(0, 0, 255)},
    {key::optionsred_frm, colorvalue::fromRgb(255, 192, 192), colorvalue::fromRgb(255, 192, 192)},
    {key::optionsgreen_frm, colorvalue::fromRgb(192, 255, 192), colorvalue::fromRgb(192, 255, 192)},
    {key::optionsorange_frm, colorvalue::fromRgb(255, 224, 192),
     colorvalue::fromRgb(255, 224, 192)},
    {key::optionspink_frm, colorvalue::fromRgb(255, 192, 255), colorvalue::fromRgb(255, 192, 255)},
}};

} // namespace velmora
