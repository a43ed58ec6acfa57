// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>

#include "store/SettingsKeys.h"
#include "store/SqlText.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"

namespace korvel::test {

// Builds a throwaway program folder on disk: a catalogue table written through Connection and
// Query, and a base.ini written through SettingsFile. The paths derive from the temporary
// directory, and the folder paths end in '/', so a file name can be appended directly.
// createCatalogue() only makes the table; useCatalogue() names it in the settings and does not
// check that it exists.
TempProgramFolder::TempProgramFolder()
{
    QDir(dir_.path()).mkpath(QStringLiteral("catalogue"));
}

QString TempProgramFolder::path() const
{
    return dir_.path() + QLatin1Char('/');
}

QString TempProgramFolder::catalogueDir() const
{
    return path() + QStringLiteral("catalogue/");
}

QString TempProgramFolder::settingsPath() const
{
    return path() + QStringLiteral("base.ini");
}

SettingsFile TempProgramFolder::settings() const
{
    return SettingsFile(settingsPath());
}

bool TempProgramFolder::hasSettings() const
{
    return QFile::exists(settingsPath());
}

void TempProgramFolder::createCatalogue(const QString& fileName,
                                        const std::vector<DiscRow>& rows) const
{
    Connection connection;
    connection.setConnectionText(Connection::connectionTextFor(catalogueDir()));
    connection.connect();
    Query query(connection);
    query.addLine(QStringLiteral("create table ") + fileName);
    query.addLine(QStringLiteral("( NAM char(100), TYP char(100), GEN char(100), OWN char(100), "
                                 "WHER char(100), DAT date, DAT2 date, COMM memo)"));
    query.execute();
    for (const DiscRow& row : rows) {
        // Columns and values grow in step, so each value stands at the place of its column. A row
        // with a comment but no return date gives "..., dat, comm" and skips dat2 in both lists.
        QString columns = QStringLiteral("nam, typ, gen, own, wher, dat");
        QString values = sql::quote(row.nam) + QStringLiteral(", ") + sql::quote(row.typ) +
                         QStringLiteral(", ") + sql::quote(row.gen) + QStringLiteral(", ") +
                         sql::quote(row.own) + QStringLiteral(", ") + sql::quote(row.wher) +
                         QStringLiteral(", ") +
                         sql::quote(row.dat.isValid() ? row.dat : QDate(2024, 5, 1));
        if (row.dat2.isValid()) {
            columns += QStringLiteral(", dat2");
            values += QStringLiteral(", ") + sql::quote(row.dat2);
        }
        if (!row.comm.isEmpty()) {
            columns += QStringLiteral(", comm");
            values += QStringLiteral(", ") + sql::quote(row.comm);
        }
        // One Query serves all the statements. Its lines are cleared first, because addLine()
        // would otherwise put the insert after the text of the statement before it.
        query.close();
        query.clearLines();
        query.addLine(QStringLiteral("insert into ") + fileName + QStringLiteral(" (") + columns +
                      QStringLiteral(") values(") + values + QStringLiteral(")"));
        query.execute();
    }
}

void TempProgramFolder::useCatalogue(const QString& fileName, const QString& owner) const
{
    SettingsFile file = settings();
    file.writeText(settings::BaseDir, catalogueDir());
    file.writeText(settings::BaseFile, fileName);
    // An empty owner leaves the Owner key as it was, which in a fresh folder means absent, instead
    // of writing an empty name.
    if (!owner.isEmpty())
        file.writeText(settings::Owner, owner);
}

} // namespace korvel::test
