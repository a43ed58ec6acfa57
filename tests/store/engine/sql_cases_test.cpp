// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every tests/data/sql/*.cases file: statements with the rows they must
// return or the exact error they must raise. The format is described at the
// top of tests/data/sql/select.cases.

#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <gtest/gtest.h>

namespace korvel {
namespace {

const QString Folder = QStringLiteral("/catalogue/");

// One statement or fixture line with what is expected of it. The optionals tell "not stated, so
// not checked" from "stated": unset rows check nothing, while rows set to an empty vector demand
// an empty result.
struct Step
{
    enum class Kind { Exec, Open, Fixture } kind = Kind::Exec;
    int line = 0;
    // Pieces of the statement in file order, the first from the step's own line and the rest from
    // "+" lines. For a fixture the first piece holds NAME FILE.
    QStringList lines;
    std::vector<std::pair<QString, Query::ParameterValue>> parameters;
    std::optional<QStringList> columns;
    std::optional<std::vector<QStringList>> rows;
    std::optional<QString> error;
    QString errorKind; // kindName() of the error's kind
};

// Steps that run in order on one shared folder, so a later step sees what the earlier ones wrote.
struct Case
{
    QString file;
    QString name;
    int line = 0;
    std::vector<Step> steps;
};

// Row values may write a carriage return as \r and a line feed as \n.
QStringList rowValues(const QString& line)
{
    // The split comes before the escapes are replaced and keeps empty parts, so "a||b" gives three
    // values with the middle one empty. A bar cannot be written inside a value.
    QStringList values = line.split(u'|');
    for (QString& value : values)
        value.replace(QLatin1String("\\r"), QLatin1String("\r"))
            .replace(QLatin1String("\\n"), QLatin1String("\n"));
    return values;
}

// Reads line by line: the first word picks the meaning, "case" opens a case, a statement word
// opens a step in the latest case, and result lines fill in the latest step. A malformed line is
// reported as a test failure and skipped, so one run shows all of them.
std::vector<Case> readCases()
{
    std::vector<Case> cases;
    const QDir dir(QStringLiteral(KORVEL_TEST_DATA "/sql"));
    for (const QString& name :
         dir.entryList({QStringLiteral("*.cases")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << name.toStdString();
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        // Parameters are written ahead of their statement, so they wait here until the next step
        // takes them.
        std::vector<std::pair<QString, Query::ParameterValue>> parameters;
        int number = 0;
        while (!in.atEnd()) {
            const QString raw = in.readLine();
            ++number;
            if (raw.trimmed().isEmpty() || raw.startsWith(u'#'))
                continue;
            // Only the first space separates the word from the rest. Further spaces belong to the
            // value, so a row value may begin with a blank.
            const qsizetype space = raw.indexOf(u' ');
            const QString word = space < 0 ? raw : raw.left(space);
            const QString rest = space < 0 ? QString() : raw.mid(space + 1);
            auto fail = [&](const char* why) {
                ADD_FAILURE() << name.toStdString() << ":" << number << ": " << why;
            };
            if (word == QLatin1String("case")) {
                cases.push_back({name, rest, number, {}});
                continue;
            }
            if (cases.empty()) {
                fail("a step before the first case");
                continue;
            }
            // Fetched anew for each line, since adding a case may move the vector's elements.
            std::vector<Step>& steps = cases.back().steps;
            if (word == QLatin1String("exec") || word == QLatin1String("open") ||
                word == QLatin1String("fixture")) {
                Step step;
                step.kind = word == QLatin1String("exec")   ? Step::Kind::Exec
                            : word == QLatin1String("open") ? Step::Kind::Open
                                                            : Step::Kind::Fixture;
                step.line = number;
                step.lines << rest;
                // Moves the waiting parameters into this step and leaves the list empty, so the
                // next statement does not get them too.
                step.parameters = std::exchange(parameters, {});
                steps.push_back(step);
            } else if (word == QLatin1String("param")) {
                const QStringList parts = rest.split(u' ');
                if (parts.size() < 2) {
                    fail("param NAME text|date [VALUE]");
                    continue;
                }
                // Joins the value's own spaces back together. With no VALUE, a text parameter is
                // empty and a date parameter is an invalid QDate.
                const QString value = parts.mid(2).join(u' ');
                if (parts[1] == QLatin1String("date"))
                    parameters.emplace_back(parts[0],
                                            QDate::fromString(value, QStringLiteral("dd.MM.yyyy")));
                else
                    parameters.emplace_back(parts[0], value);
            } else if (steps.empty()) {
                fail("a result line before any statement");
            } else if (word == QLatin1String("+")) {
                steps.back().lines << rest;
            } else if (word == QLatin1String("columns")) {
                steps.back().columns = rest.split(u'|');
            } else if (word == QLatin1String("row")) {
                if (!steps.back().rows)
                    steps.back().rows.emplace();
                steps.back().rows->push_back(rowValues(rest));
            } else if (word == QLatin1String("empty")) {
                // Sets the optional to an empty vector, which turns the row check on with nothing
                // expected.
                steps.back().rows.emplace();
            } else if (word == QLatin1String("error")) {
                // error [KIND] TEXT
                const qsizetype close = rest.indexOf(QLatin1String("] "));
                if (!rest.startsWith(u'[') || close < 0) {
                    fail("error [KIND] TEXT");
                    continue;
                }
                // For "[Syntax] Bad word" close is 7: the kind is the 6 characters from 1,
                // "Syntax", and the text starts at 9, "Bad word". The first "] " ends the kind, so
                // the text may contain brackets.
                steps.back().errorKind = rest.mid(1, close - 1);
                steps.back().error = rest.mid(close + 2);
            } else {
                fail("unknown line");
            }
        }
    }
    return cases;
}

// Runs one step and compares only what the step states. A failure is recorded under the file, line
// and case name in where, and the caller goes on with the next step.
void runStep(const Step& step, Connection& connection, MemoryFileSystem& files,
             const QString& where)
{
    SCOPED_TRACE(where.toStdString());
    if (step.kind == Step::Kind::Fixture) {
        // fixture NAME FILE: puts tests/data/dbf/FILE into the folder as NAME
        const QStringList parts = step.lines.first().split(u' ');
        QFile source(QStringLiteral(KORVEL_TEST_DATA "/dbf/") + parts.value(1));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << parts.value(1).toStdString();
        // The bytes go straight into the memory disk, past the connection, as if another program
        // had put the table there.
        files.put(Folder + parts.value(0), source.readAll());
        return;
    }
    Query query(connection);
    for (const QString& line : step.lines)
        query.addLine(line);
    for (const auto& [name, value] : step.parameters)
        query.addParameter(name, value);
    try {
        if (step.kind == Step::Kind::Open)
            query.open();
        else
            query.execute();
    } catch (const StoreError& error) {
        // Text and kind must both match. Whether expected or not, an error ends the step, as there
        // is no result left to compare.
        if (step.error) {
            EXPECT_EQ(error.text().toStdString(), step.error->toStdString());
            EXPECT_EQ(kindName(error.kind()), step.errorKind.toStdString());
        } else
            ADD_FAILURE() << "unexpected error: " << error.text().toStdString();
        return;
    }
    if (step.error) {
        ADD_FAILURE() << "expected the error: " << step.error->toStdString();
        return;
    }
    if (step.columns) {
        QStringList names;
        for (int c = 0; c < query.columnCount(); ++c)
            names << query.columnName(c);
        EXPECT_EQ(names.join(u'|').toStdString(), step.columns->join(u'|').toStdString());
    }
    if (step.rows) {
        std::vector<QStringList> got;
        // position() counts from 1 and value() takes a row index from 0, hence the subtraction.
        for (query.first(); !query.eof(); query.next()) {
            QStringList row;
            for (int c = 0; c < query.columnCount(); ++c)
                row << query.value(query.position() - 1, c);
            got.push_back(row);
        }
        // Rows are joined into one text with a line for each, so their order counts and a mismatch
        // is shown line by line.
        std::string expected, actual;
        for (const QStringList& row : *step.rows)
            expected += row.join(u'|').toStdString() + "\n";
        for (const QStringList& row : got)
            actual += row.join(u'|').toStdString() + "\n";
        EXPECT_EQ(actual, expected);
    }
}

TEST(SqlCases, EveryCaseFileRunsAsWritten)
{
    // Fixes the date format and the locale, so the texts in the case files do not depend on the
    // machine's settings.
    ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const std::vector<Case> cases = readCases();
    // Without this, a wrong data folder would yield no cases and the test would pass having run
    // nothing.
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        // A fresh disk and connection for each case, so no case depends on tables left by another.
        auto files = std::make_shared<MemoryFileSystem>();
        files->addFolder(Folder);
        Connection connection(files);
        connection.setConnectionText(Connection::connectionTextFor(Folder));
        connection.connect();
        for (const Step& step : c.steps) {
            runStep(step, connection, *files,
                    QStringLiteral("%1:%2 (case %3)").arg(c.file).arg(step.line).arg(c.name));
        }
    }
    ShortDate::setFormatForTesting({});
}

} // namespace
} // namespace korvel
