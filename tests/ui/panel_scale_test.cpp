// SPDX-License-Identifier: GPL-3.0-or-later
// A panel keeps its outline on every screen scale, the fractional ones too:
// each of its four edges shows a colour other than its face.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/ChromeDialog.h"
#include "ui/PanelButton.h"

namespace korvel {
namespace {

// The dialog as the screen shows it at `scale` device pixels per pixel.
QImage picture(QWidget& dialog, qreal scale)
{
    QImage image(dialog.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    dialog.render(&image);
    return image;
}

QColor at(const QImage& image, QPointF logical)
{
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(int(logical.x() * scale), int(logical.y() * scale));
}

TEST(PanelScale, EveryEdgeOfTheOutlineShowsAtEveryScale)
{
    ChromeDialog dialog(QStringLiteral("Проба"), QSize(200, 100));
    PanelButton* add =
        dialog.addPanel(QStringLiteral("addbtn"), QStringLiteral("Добавить"), {8, 58});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    const QRect face = add->faceGeometry();
    ASSERT_EQ(face, QRect(8, 58, 73, 23));
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage image = picture(dialog, scale);
        // Inside the face, clear of the caption.
        const QColor faceColour = at(image, QPointF(face.left() + 2.5, face.center().y() + 0.5));
        EXPECT_EQ(faceColour, chrome::faceColor());
        // The middle of the one-pixel line on each side of the face.
        const qreal midX = face.center().x() + 0.5;
        const qreal midY = face.center().y() + 0.5;
        const std::pair<const char*, QPointF> edges[] = {
            {"left", {face.left() - 0.5, midY}},
            {"right", {face.right() + 1.5, midY}},
            {"top", {midX, face.top() - 0.5}},
            {"bottom", {midX, face.bottom() + 1.5}},
        };
        for (const auto& [name, point] : edges) {
            SCOPED_TRACE(name);
            EXPECT_NE(at(image, point), faceColour);
            EXPECT_EQ(at(image, point), chrome::outlineColor());
        }
    }
}

} // namespace
} // namespace korvel
