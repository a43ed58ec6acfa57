// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace korvel {

// One running copy per desktop session. The first copy listens on a local
// socket in the user's runtime folder under a name that holds the user and the
// display; a later copy on the same display connects, asks the first to raise
// its main window (and to open the files it was given) and ends without
// showing anything. A copy on another display has a socket of its own.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // name: the socket's full path.
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR (the temporary folder when it is not set or not a
    // folder) + "/korvel-" + the user's login name (or id) + "-" + the display
    // ($WAYLAND_DISPLAY, else $DISPLAY without its screen number, else the
    // login session).
    static QString defaultName();

    // True when this is the first copy (it now listens). False when another copy
    // runs: that copy was asked to raise its window and to open files.
    bool claim(const QStringList& files = {});

    QString name() const { return name_; }

signals:
    void raiseRequested();                   // in the first copy, when a later copy started
    void openRequested(const QString& file); // a file the later copy was started with

private:
    bool askFirstCopy(const QStringList& files) const;
    void onConnection();
    void readRequests(QLocalSocket* socket);

    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace korvel
