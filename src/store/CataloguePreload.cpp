// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CataloguePreload.h"

#include "store/CatalogueFileNames.h"
#include "store/CatalogueSchema.h"
#include "store/SettingsFile.h"
#include "store/SettingsKeys.h"
#include "store/engine/TablePreload.h"

#include <QFile>

namespace korvel {

// Each failed check returns without an error, so a start with no usable remembered catalogue just
// goes on without the preload.
void preloadRememberedCatalogue(const SettingsFile& settings)
{
    if (!settings.exists())
        return;
    QString folder = settings.read(settings::BaseDir);
    const QString table = settings.read(settings::BaseFile);
    if (folder == settings::NotLoadedDir || table.isEmpty() || catalogue_names::hasBlank(table))
        return;
    // Spelled as the connection spells the path: its folder, a separator, the name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // With an empty folder this is the bare table name, resolved against the working directory; a
    // separator added to it would have pointed at the root.
    if (!QFile::exists(folder + table))
        return;
    table_preload::start(folder + table, schema::fieldName(schema::Field::Nam));
}

} // namespace korvel
