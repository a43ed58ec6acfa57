// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace korvel {

// One running copy per desktop session. The first copy listens on a local
// socket in the user's runtime folder under a name that holds the user and the
// display; a later copy on the same display connects, asks the first to raise
// its main window (and to open the files it was given) and ends without
// showing anything. A copy on another display has a socket of its own. Both
// ends check with the system who the other is: only copies run by the same
// user talk to each other.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The socket of defaultName().
    explicit SingleInstance(QObject* parent = nullptr);
    // name: the socket's full path.
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR + "/korvel-" + the user's login name (or id) + "-" +
    // the display ($WAYLAND_DISPLAY, else $DISPLAY without its screen number,
    // else the login session). Without a runtime folder (not set or not a
    // folder) the socket goes to the user's private folder "korvel-<uid>" in
    // the temporary folder; when that folder cannot be trusted the name is
    // empty and problem says why.
    static QString defaultName(QString* problem = nullptr);

    // True when this is the first copy (it now listens, or, without a socket
    // it can trust, runs on its own and has said so on stderr). False when
    // another copy runs: that copy was asked to raise its window and to open
    // files.
    bool claim(const QStringList& files = {});

    QString name() const { return name_; }

    // The user whose copies may talk to this one: the user running it, unless
    // a test names another.
    void setTrustedUser(uid_t user) { trustedUser_ = user; }

signals:
    void raiseRequested();                   // in the first copy, when a later copy started
    void openRequested(const QString& file); // a file the later copy was started with

private:
    enum class Answer { NoFirstCopy, Handed, Stranger };
    Answer askFirstCopy(const QStringList& files) const;
    void onConnection();
    void readRequests(QLocalSocket* socket);

    QString name_;
    QString problem_; // why there is no socket name
    uid_t trustedUser_;
    QLocalServer* server_ = nullptr;
};

} // namespace korvel
