// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Cp1251Text.h"

#include "store/engine/TextCodec.h"

namespace korvel {

// The engine's cp1251 table serves here too, so the code page is kept once.
QString decodeCp1251(QByteArrayView bytes)
{
    return TextCodec::cp1251().decode(bytes.data(), bytes.size());
}

} // namespace korvel
