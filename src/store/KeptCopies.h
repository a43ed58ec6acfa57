// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace korvel {

class SettingsFile;

// The catalogue's files as they were before Korvel replaced them (a pack, an
// upgrade of the layout, a dBase III table made dBase IV, an import that
// rebuilds, a restore), kept in the user's data folder:
//   $XDG_DATA_HOME/Korvel/copies/<catalogue>/<time>-<reason>/
// with one folder per catalogue (its table's name and a hash of its folder,
// so two catalogues of one name stay apart) and never anything written into
// the catalogue's own folder, which a sync tool may share. Each copy holds
// the table file, its memo file and copy.ini (when, why, how many discs, the
// files' sizes), written last: a copy without it, or whose files are missing
// or of other sizes, is listed as damaged.
//
// Keeping costs a hard link of each file where the data folder and the
// catalogue share a file system: the old files stay as they were under a
// second name, and the swap that follows leaves them to the copy alone. Where
// they do not, the files are copied.
namespace kept_copies {

enum class Reason { Pack, Upgrade, Conversion, Import, Restore };

// «перед упаковкой», «перед преобразованием», ...: why the copy was kept.
QString reasonText(Reason reason);

// Where copies go, and how many of each catalogue are kept ("Backup Count").
struct Place
{
    QString root; // ends in '/'; "" keeps no copies
    int count = 10;
};

// $XDG_DATA_HOME/Korvel/copies/ (the generic data location).
QString defaultRoot();

// The default root with the count base.ini names ("Backup Count", 10 when
// missing; a negative or unreadable count reads as the default).
Place configuredPlace(const SettingsFile& settings);

struct KeptCopy
{
    QString folder; // the copy's own folder, ends in '/'
    QDateTime time;
    Reason reason = Reason::Pack;
    qint64 discs = 0;
    QString table;   // the file names as they were in the catalogue's folder
    QString memo;    // "" when there was none
    QString history; // the loan history table, "" when there was none
    bool sound = false;
    QString problem; // why it cannot be restored, in Russian; "" when sound
};

// The folder of one catalogue's copies.
QString catalogueFolder(const QString& root, const QString& folder, const QString& table);

// What becomes of the catalogue's files after the copy: replaced by others
// (a rename over them: the copy may share their bytes), or written in place
// (an import that appends: the copy must have bytes of its own).
enum class Afterwards { Replaced, WrittenInPlace };

// Keeps the table (and its memo file) of folder as a copy. discs is the
// number of live discs it holds. Older copies beyond place.count go. Throws
// StoreError when the copy cannot be made; nothing is left half made then.
// A copy made before a replacement that then fails must be discarded.
KeptCopy keep(const Place& place, const QString& folder, const QString& table, Reason reason,
              qint64 discs, const QDateTime& now, Afterwards afterwards = Afterwards::Replaced);

// The catalogue's copies, newest first, the damaged ones among them.
std::vector<KeptCopy> list(const QString& root, const QString& folder, const QString& table);

// Removes a copy (one whose keeping was rolled back). Passed over when it fails.
void discard(const KeptCopy& copy);

// Leaves the newest count copies of the catalogue.
void prune(const QString& root, const QString& folder, const QString& table, int count);

} // namespace kept_copies
} // namespace korvel
