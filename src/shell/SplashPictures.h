#pragma once

#include <QRect>

class QPainter;

namespace korvel {

// Korvel's own pictures for the two splash windows, drawn rather than shipped.
void paintStartPicture(QPainter& painter, const QRect& area);
void paintExitPicture(QPainter& painter, const QRect& area);
// A compact disc: rings, a hole and a shine, fitted into area.
void paintDisc(QPainter& painter, const QRectF& area);

} // namespace korvel
