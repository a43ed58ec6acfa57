// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

class StoreError;

namespace catalogue_files {

// What «Сохранить как» tells the user when the copy could not be written:
// that the copy cannot be written to folder + table, and why, as far as the
// folder shows it (missing, not a folder, not writable, on a read-only disk);
// otherwise the store's own reason.
QString copyRefusal(const QString& folder, const QString& table, const StoreError& error);

} // namespace catalogue_files
} // namespace korvel
