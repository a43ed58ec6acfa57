// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "store/CatalogueSchema.h"

class QComboBox;

namespace korvel {

class Query;

// Small steps that every record command repeats on the main data set.
namespace records {

// The current row's column as text; "" when the view is empty or closed.
QString currentField(const Query& query, const QString& column);

// The current row's number from 1, or -1 when there is none.
int currentRow(const Query& query);

// Back to a remembered row number. A row the view no longer has (it shrank
// after the change) is left alone: the grid stays where the re-opened view put it.
void moveToRow(Query& query, int row);
void moveToLastRow(Query& query);

// A value list of a dialog and the column it lists.
struct ValueList
{
    QComboBox* box;
    schema::Field field;
};

// Whether the list offers value exactly (letter case included), as
// "select distinct" keeps each exact value once.
bool listHolds(const QComboBox* box, const QString& value);

// Refills a value list from "select distinct <column> from T", keeping the
// text typed in the box.
void refillValueList(Query& query, QComboBox* box, const QString& table, const QString& column);

} // namespace records
} // namespace korvel
