// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A catalogue in the catalogue folder of a temporary program folder, the real
// windows over it, and the fakes in place of the user. The main data set is opened on the table as
// the activation would open it, so the record commands run as they do in the program.

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <gtest/gtest.h>

#include "records/RecordRows.h"
#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/SettingsFile.h"
#include "store/SqlText.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "support/ProgramFixture.h"
#include "ui/AppState.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace korvel::test {

using Row = QMap<QString, QString>;

class RecordsFixture : public ::testing::Test
{
protected:
    static inline const QString Table = QStringLiteral("discs.dbf");
    static inline const QDate Today{2024, 5, 15};

    void SetUp() override
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        state.BaseDir = program.folder.catalogueDir();
        state.BaseFile = Table;

        program.folder.createCatalogue(Table);
        program.folder.useCatalogue(Table, QStringLiteral("Анна"));

        program.createWindows();
        Tmain& m = main();
        m.connection().setConnectionText(Connection::connectionTextFor(state.BaseDir));
        m.connection().connect();
        m.bindComment(true);
        state.catalogue = CatalogueState::Open;
    }

    void TearDown() override
    {
        windows.reset();
        ShortDate::setFormatForTesting(QString());
    }

    // A base.ini that names only the catalogue (the status bar re-reads it).
    void freshSettings()
    {
        QFile::remove(program.folder.settingsPath());
        program.folder.useCatalogue(Table, QString());
    }

    Tmain& main() { return *windows->main; }
    Query& grid() { return main().mainQuery(); }
    SettingsFile settings() const { return state.settings(); }

    // A statement on a connection of the test's own, as another writer would run it.
    void run(const QString& line, const QString& second = QString())
    {
        Connection connection;
        connection.setConnectionText(Connection::connectionTextFor(program.folder.catalogueDir()));
        connection.connect();
        Query query(connection);
        query.addLine(line);
        if (!second.isEmpty())
            query.addLine(second);
        query.execute();
    }

    // A row as the add dialog would write it, every value quoted.
    void insert(const QString& title, const QString& owner, const QString& holder,
                const QString& comment = QString(), const QString& due = QString())
    {
        QString columns = QStringLiteral("nam, typ, gen, own, wher, dat");
        QStringList values{sql::quote(title),       QStringLiteral("'Игры'"),
                           QStringLiteral("'RPG'"), sql::quote(owner),
                           sql::quote(holder),      QStringLiteral("'01.01.2024'")};
        if (!due.isEmpty()) {
            columns += QStringLiteral(", dat2");
            values << sql::quote(due);
        }
        if (!comment.isEmpty()) {
            columns += QStringLiteral(", comm");
            values << sql::quote(comment);
        }
        run(QStringLiteral("insert into %1 (%2) values(%3)")
                .arg(Table, columns, values.join(QStringLiteral(", "))));
    }

    // Opens the main data set as the activation does.
    // Opens the main data set as the activation does, or on the view the
    // test chose with viewLines().
    void openGrid() { main().catalogueView().show({shownLines, std::nullopt}, {}); }
    void viewLines(const QStringList& lines) { shownLines = lines; }

    QStringList shownLines{QStringLiteral("select * from ") + Table};

    // Every row on disk, in file order.
    std::vector<Row> rowsOnDisk() const
    {
        Connection connection;
        connection.setConnectionText(Connection::connectionTextFor(program.folder.catalogueDir()));
        connection.connect();
        Query query(connection);
        query.addLine(QStringLiteral("select * from ") + Table);
        query.open();
        std::vector<Row> rows;
        for (query.first(); !query.eof(); query.next()) {
            Row row;
            for (const char* column : {"NAM", "TYP", "GEN", "OWN", "WHER", "DAT", "DAT2", "COMM"})
                row[QLatin1String(column)] = query.field(QLatin1String(column));
            rows.push_back(row);
        }
        return rows;
    }

    // A field whose text begins at its left edge, however long the text.
    static void expectStartShown(QLineEdit* field)
    {
        field->grab(); // paints, so the field scrolls to its cursor
        EXPECT_EQ(field->cursorPosition(), 0) << field->text().toStdString();
        EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                  field->width() / 4)
            << field->text().toStdString();
    }

    // Runs body once the modal dialog is up, then closes it if body left it open.
    template <typename Dialog, typename Body> void whileShown(Dialog* dialog, Body body)
    {
        QMetaObject::invokeMethod(
            dialog,
            [dialog, body] {
                body();
                if (dialog->isVisible())
                    dialog->reject();
            },
            Qt::QueuedConnection);
    }

    // The program folder, the fakes and the windows, as every window test has them.
    ProgramFixture program;
    FakePrompter& prompter = program.prompter;
    AppState& state = program.state;
    std::unique_ptr<Windows>& windows = program.windows;
};

} // namespace korvel::test
