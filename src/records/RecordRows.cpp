// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RecordRows.h"

#include <QComboBox>
#include <QStringList>

#include "store/CatalogueSchema.h"
#include "store/CatalogueStatements.h"
#include "store/QueryStatement.h"
#include "store/engine/Query.h"

namespace korvel::records {

// Wraps reads and moves on a Query so that callers need not test for a closed or empty view, and
// rebuilds the drop-down lists of the dialogs. Row numbers run from 1 to rowCount(), and moveToRow
// ignores anything outside that range, so a -1 from currentRow can be handed back to it as it is.
QString currentField(const Query& query, const QString& column)
{
    if (!query.isOpen() || query.eof() || query.columnIndex(column) < 0)
        return {};
    return query.field(column);
}

int currentRow(const Query& query)
{
    return query.isOpen() ? query.position() : -1;
}

void moveToRow(Query& query, int row)
{
    if (query.isOpen() && row >= 1 && row <= query.rowCount())
        query.moveTo(row);
}

void moveToLastRow(Query& query)
{
    if (query.isOpen())
        moveToRow(query, query.rowCount());
}

bool listHolds(const QComboBox* box, const QString& value)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == value)
            return true;
    }
    return false;
}

void refillValueList(Query& query, QComboBox* box, const QString& table, const QString& column)
{
    openStatement(query, distinctValues(table, column));
    QStringList values;
    for (query.first(); !query.eof(); query.next())
        values << query.field(column);
    query.close();
    if (column == schema::sqlName(schema::Field::Typ))
        values = typeChoices(values);

    // clear() and addItems() both change the text of an editable box, so the typed text is taken
    // before them and put back after them.
    const QString typed = box->currentText();
    box->clear();
    box->addItems(values);
    box->setEditText(typed);
}

} // namespace korvel::records
