// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace korvel {

class Tmain;

// Catalogue files handed to the program from outside: its command line, or a
// later copy over the single-instance socket. Each is opened as «Загрузить»
// would open it once the main window is ready for a command: its first
// activation done, no modal dialog open, the program not on its way out.
class HandedFiles : public QObject
{
    Q_OBJECT

public:
    explicit HandedFiles(Tmain& main, QObject* parent = nullptr);

    void hand(const QString& file);
    // The catalogue of the command line: the start waits for it before it
    // reminds of overdue discs, and does not report the remembered one missing.
    void handAtStart(const QString& file);
    int pending() const { return int(files_.size()); }

private:
    void openWhenReady();

    Tmain& main_;
    QStringList files_;
    QTimer retry_;
};

} // namespace korvel
