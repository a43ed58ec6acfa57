// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QUrl>

#include "shell/PrivateSocketFolder.h"

#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace korvel {

namespace {

// The request is a few lines: "raise", one "open <percent-encoded UTF-8
// path>" per file, "end"; the first copy answers "ok" after "end".
const QByteArray RaiseLine = QByteArrayLiteral("raise");
const QByteArray OpenPrefix = QByteArrayLiteral("open ");
const QByteArray EndLine = QByteArrayLiteral("end");
const QByteArray OkLine = QByteArrayLiteral("ok\n");

// What a first copy takes from one connection: anything longer is not a later
// copy of Korvel talking, and the connection is dropped.
constexpr qint64 MaxLineBytes = 16 * 1024;
constexpr int MaxLines = 256;

// A later copy waits this long for the first copy to take its request: the
// first copy reads only once its splash is over.
constexpr int AnswerWaitMs = 8000;

// Longest socket path the system takes (sun_path less its final zero), with
// room to spare.
constexpr int MaxSocketPathBytes = 100;

QString safePart(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return text;
}

QString userPart()
{
    const QString user = safePart(qEnvironmentVariable("USER"));
    return user.isEmpty() ? QString::number(::getuid()) : user;
}

// The desktop session the copy shows its windows in. An X display without its
// screen number: ":0" and ":0.0" are one server.
QString displayPart()
{
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty())
        return QStringLiteral("wayland-") + safePart(QFileInfo(wayland).fileName());
    QString x = qEnvironmentVariable("DISPLAY");
    if (!x.isEmpty()) {
        const qsizetype colon = x.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = x.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            x.truncate(dot);
        return QStringLiteral("x") + safePart(x);
    }
    const QString session = qEnvironmentVariable("XDG_SESSION_ID");
    if (!session.isEmpty())
        return QStringLiteral("session") + safePart(session);
    return QStringLiteral("nodisplay");
}

// The session's runtime folder is the user's own by its definition; the
// temporary folder is everyone's, so there the socket goes one folder deeper.
QString socketFolder(QString* problem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).absolutePath();
    const PrivateFolder folder =
        privateSocketFolder(QDir(QDir::tempPath()).absolutePath(), ::getuid());
    if (problem)
        *problem = folder.problem;
    return folder.path;
}

// The user at the other end of a connected local socket, as the system saw it
// when the connection was made.
std::optional<uid_t> peerUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

void warn(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), trustedUser_(::getuid())
{
    name_ = defaultName(&problem_);
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)), trustedUser_(::getuid())
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName(QString* problem)
{
    const QString folder = socketFolder(problem);
    if (folder.isEmpty())
        return {};
    const QString tail = userPart() + QLatin1Char('-') + displayPart();
    QString path = folder + QStringLiteral("/korvel-") + tail;
    if (QFile::encodeName(path).size() > MaxSocketPathBytes) {
        // A deep runtime folder or a long display name: a digest keeps the name
        // per user and display and short enough for a socket.
        const QByteArray digest =
            QCryptographicHash::hash(tail.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        path = folder + QStringLiteral("/korvel-") + QString::fromLatin1(digest);
    }
    return path;
}

SingleInstance::Answer SingleInstance::askFirstCopy(const QStringList& files) const
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(1000))
        return Answer::NoFirstCopy;
    // The names of the files go to a copy of this user only.
    if (peerUser(socket.socketDescriptor()) != trustedUser_) {
        socket.abort();
        return Answer::Stranger;
    }
    QByteArray request = RaiseLine + '\n';
    for (const QString& file : files)
        request += OpenPrefix + QUrl::toPercentEncoding(file) + '\n';
    request += EndLine + '\n';
    socket.write(request);
    socket.waitForBytesWritten(1000);
    // The answer says the first copy has read it all; without one the request
    // still sits in the socket for it to read.
    while (!socket.canReadLine() && socket.waitForReadyRead(AnswerWaitMs)) {
    }
    socket.disconnectFromServer();
    return Answer::Handed;
}

bool SingleInstance::claim(const QStringList& files)
{
    // Two copies started at one moment must not both take the socket: the
    // lock makes "ask, else listen" one step. A lock held by a copy that was
    // killed is taken over.
    if (name_.isEmpty()) {
        warn(QStringLiteral("Korvel: %1 Эта копия работает сама по себе, без передачи файлов "
                            "уже запущенной.")
                 .arg(problem_));
        return true;
    }
    QLockFile lock(name_ + QStringLiteral(".lock"));
    lock.tryLock(3000);

    switch (askFirstCopy(files)) {
    case Answer::Handed:
        return false;
    case Answer::Stranger:
        warn(QStringLiteral("Korvel: сокет «%1» открыт программой другого пользователя; эта "
                            "копия работает сама по себе и ничего ему не передаёт.")
                 .arg(name_));
        return true;
    case Answer::NoFirstCopy:
        break;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket file left behind by a copy that was killed: nobody answers
        // it, so it is removed and taken over.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            qWarning("Korvel: the single-instance socket %s cannot be opened: %s",
                     qPrintable(name_), qPrintable(server_->errorString()));
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        // Nothing a copy of another user sends is read.
        if (const std::optional<uid_t> user = peerUser(socket->socketDescriptor());
            user != trustedUser_) {
            warn(QStringLiteral("Korvel: запрос через сокет от другого пользователя (%1) "
                                "отклонён.")
                     .arg(user ? QString::number(*user) : QStringLiteral("неизвестного")));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setProperty("korvelLines", 0);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        readRequests(socket);
    }
}

void SingleInstance::readRequests(QLocalSocket* socket)
{
    int lines = socket->property("korvelLines").toInt();
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(MaxLineBytes + 2);
        if (!line.endsWith('\n') || ++lines > MaxLines) {
            socket->abort();
            return;
        }
        line.chop(1);
        if (line == RaiseLine) {
            emit raiseRequested();
        } else if (line.startsWith(OpenPrefix)) {
            const QString file =
                QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(OpenPrefix.size())));
            if (!file.isEmpty())
                emit openRequested(file);
        } else if (line == EndLine) {
            socket->write(OkLine);
            socket->flush();
        }
    }
    socket->setProperty("korvelLines", lines);
    if (socket->bytesAvailable() > MaxLineBytes)
        socket->abort();
}

} // namespace korvel
