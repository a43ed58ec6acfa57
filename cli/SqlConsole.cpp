#include "SqlConsole.h"

#include <QIODevice>
#include <QStringList>

#include "store/CatalogueExport.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"

namespace korvel {

SqlConsole::SqlConsole(Connection& connection, QTextStream& out, QTextStream& errors)
    : connection_(connection), out_(out), errors_(errors)
{
}

QString SqlConsole::escape(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    return escaped;
}

namespace {

bool returnsRows(const QString& statement)
{
    return statement.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

} // namespace

bool SqlConsole::run(const QString& statement)
{
    try {
        Query query(connection_);
        query.addLine(statement);
        if (!returnsRows(statement)) {
            query.execute();
            return true;
        }
        query.open();
        QStringList header;
        for (int c = 0; c < query.columnCount(); ++c)
            header << escape(query.columnName(c));
        out_ << header.join(QLatin1Char('\t')) << '\n';
        for (int row = 0; row < query.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < query.columnCount(); ++c)
                cells << escape(query.value(row, c));
            out_ << cells.join(QLatin1Char('\t')) << '\n';
        }
        out_.flush();
        return true;
    } catch (const StoreError& error) {
        errors_ << error.text() << '\n';
        errors_.flush();
        return false;
    }
}

bool SqlConsole::runCsv(const QString& statement, QIODevice& output, bool byteOrderMark)
{
    try {
        Query query(connection_);
        query.addLine(statement);
        if (!returnsRows(statement)) {
            query.execute();
            return true;
        }
        query.open();
        TextTable table;
        for (int c = 0; c < query.columnCount(); ++c)
            table.titles << query.columnName(c);
        table.rows.reserve(query.rowCount());
        for (int row = 0; row < query.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < query.columnCount(); ++c)
                cells << query.value(row, c);
            table.rows << cells;
        }
        catalogue_export::CsvOptions options;
        options.byteOrderMark = byteOrderMark;
        options.guardFormulas = false;
        const QByteArray bytes = catalogue_export::csv(table, options);
        if (output.write(bytes) != bytes.size())
            throw StoreError(
                StoreError::Kind::InputOutput,
                QStringLiteral("Не удалось записать результат: %1.").arg(output.errorString()));
        return true;
    } catch (const StoreError& error) {
        errors_ << error.text() << '\n';
        errors_.flush();
        return false;
    }
}

} // namespace korvel
