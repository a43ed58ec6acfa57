// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QPainter;
class QWidget;

namespace korvel {

// Korvel's own pictures for the two splash windows, drawn rather than shipped.
void paintStartPicture(QPainter& painter, const QRect& area);
void paintExitPicture(QPainter& painter, const QRect& area);
// Shows a splash window and returns once it is on screen and painted. A window
// manager maps a window some time after it is shown, so this waits for that
// (handling no input, a second at most) before the picture is painted: the
// splash waits that follow handle no events and would leave it blank.
void showPainted(QWidget& splash);

// A compact disc: rings, a hole and a shine, fitted into area.
void paintDisc(QPainter& painter, const QRectF& area);

} // namespace korvel
