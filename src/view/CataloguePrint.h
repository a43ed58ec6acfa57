// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "store/CatalogueExport.h"

class QPagedPaintDevice;

namespace korvel {

class CatalogueModel;

// The discs the grid shows, as texts: its column titles as they read now, its
// rows in its order (the current filter and sort) and each row's comment.
ShownDiscs shownDiscs(const CatalogueModel& model);
// The same discs with the comment as the last column, «Комментарий», read a
// row at a time as a file is written (the model outlives the rows); order
// is set to what the grid's order is called, "" when it is not sorted.
TextRows shownDiscRows(const CatalogueModel& model, QString& order);

// A table laid out on printed pages: the title line on top of the first page,
// the column titles on top of every page, "Страница N из M" at the foot of
// every page. The columns share the page's width by how much text they hold;
// a text wider than its column wraps at word boundaries (inside a word only
// when the word alone is wider), never cut. A row taller than a page goes on
// over the next pages.
class CataloguePrint
{
public:
    CataloguePrint(TextTable table, QString titleLine);

    // Paints every page on device (a QPrinter, a PDF writer) and returns the
    // number of pages, or 0 when the device refuses to be painted on (a PDF
    // file that cannot be written).
    int print(QPagedPaintDevice& device) const;

    // The column widths of the last print, in the device's pixels.
    const std::vector<double>& columnWidths() const { return widths_; }

private:
    TextTable table_;
    QString titleLine_;
    mutable std::vector<double> widths_;
};

} // namespace korvel
