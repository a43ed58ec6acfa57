// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One fuzz input as the text of a font and of a colour from base.ini: each is
// read or refused with a StoreError, and a colour read gives a text that reads
// back as the same colour.

#include "FuzzCheck.h"
#include "prefs/ColorText.h"
#include "prefs/FontText.h"
#include "store/engine/StoreError.h"

#include <cstddef>
#include <cstdint>

namespace korvel::fuzz {

inline void fontColorInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Font font;
    try {
        StrToFont(text, font);
        FontToStr(font);
    } catch (const StoreError&) {
    }
    try {
        const ColorValue color = StringToColor(text);
        KORVEL_FUZZ_CHECK(StringToColor(ColorToString(color)) == color,
                          "a colour's text reads back as the same colour");
    } catch (const StoreError&) {
    }
}

} // namespace korvel::fuzz
