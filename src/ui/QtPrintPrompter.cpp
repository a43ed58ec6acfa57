// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtPrintPrompter.h"

#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace korvel {

void QtPrintPrompter::preview(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    dialog.setWindowModality(Qt::ApplicationModal);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    // Large enough to read a page; the preview starts at the page's width.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->availableSize();
        dialog.resize(std::min(area.width(), 1000), std::min(area.height(), 760));
    }
    dialog.exec();
}

} // namespace korvel
