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
// every page. Each column is first as wide as its widest word (a date, the
// longest part of a name), then the columns that hold more share the rest of
// the width. Texts wrap at spaces, never inside a date or a word; only a word
// of free text (a title, a comment) wider than a good share of the page
// breaks inside. Words too wide for the page at the usual size are printed
// smaller. A row taller than a page goes on over the next pages.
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
