#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace korvel {

// One running copy per user. The first copy listens on a local socket under a
// per-user name; a later copy connects, asks the first to raise its main window
// and ends without showing anything.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "korvel-" and the user's login name (or id), so each user has one copy.
    static QString defaultName();

    // True when this is the first copy (it now listens). False when another copy
    // runs: that copy was asked to raise its window.
    bool claim();

signals:
    void raiseRequested(); // in the first copy, when a later copy started

private:
    bool askFirstCopy() const;
    void onConnection();

    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace korvel
