// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

namespace korvel::aboutpictures {

// The about box's three 32 by 32 pictures, drawn by the program itself.
QPixmap updatePicture();    // circling arrows over a globe: check for updates
QPixmap messengerPicture(); // a speech bubble: the contact page
QPixmap mailPicture();      // an envelope: write to the author

} // namespace korvel::aboutpictures
