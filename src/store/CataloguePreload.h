// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvel {

class SettingsFile;

// Starts reading the catalogue the settings name (and its title order) on a
// worker thread, so that the main window, made when the start-up splash
// closes, finds it read. Nothing is shown and nothing changes order: the
// window still opens the catalogue itself, takes the version read when the
// files are as they were, and reads them again when they changed meanwhile.
void preloadRememberedCatalogue(const SettingsFile& settings);

} // namespace korvel
