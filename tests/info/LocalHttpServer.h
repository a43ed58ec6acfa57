// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <utility>

namespace korvel::testing {

// A small HTTP/1.1 server on 127.0.0.1 inside the test process. It answers from
// a table of paths, records every request it receives, and can be told to stall
// a path (it sends the headers and part of the body, then nothing more), to
// trickle one (one byte at a time, at an interval) or to stream one without
// end (as fast as the client takes it, with no length announced). It runs
// on the event loop of the thread that made it, which the update check keeps
// turning while it waits.
class LocalHttpServer : public QObject
{
public:
    enum class Mode { Whole, Stall, Trickle, Stream, EndlessHeader, ManyHeaders, HangUp };
    struct Response
    {
        int status = 200;
        QByteArray body;
        bool stall = false;
        Mode mode = Mode::Whole;
        int interval = 0;   // milliseconds between the bytes of a trickle
        int count = 0;      // how many bytes a trickle sends before it hangs up
        QByteArray headers; // header lines sent besides the usual ones
        bool chunked = false;
    };
    static Response makeResponse(int status, QByteArray body, bool stall, Mode mode = Mode::Whole,
                                 int interval = 0, int count = 0, QByteArray headers = {},
                                 bool chunked = false)
    {
        Response r;
        r.status = status;
        r.body = std::move(body);
        r.stall = stall;
        r.mode = mode;
        r.interval = interval;
        r.count = count;
        r.headers = std::move(headers);
        r.chunked = chunked;
        return r;
    }
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    LocalHttpServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
        listen();
    }
    ~LocalHttpServer() override { stop(); }

    void listen(quint16 port = 0)
    {
        if (!server_.listen(QHostAddress::LocalHost, port))
            qFatal("the test server cannot listen");
        port_ = server_.serverPort();
    }
    // Stops taking connections; a later GET to the port finds nobody there.
    void stop()
    {
        server_.close();
        const QList<QTcpSocket*> open = open_;
        for (QTcpSocket* socket : open)
            socket->abort();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    quint16 port() const { return port_; }

    void serve(const QByteArray& path, QByteArray body, int status = 200)
    {
        routes_[path] = makeResponse(status, std::move(body), false);
    }
    void stall(const QByteArray& path)
    {
        routes_[path] = makeResponse(200, "[Korvel]\r\nVER", true, Mode::Stall, 0, 0);
    }
    // Announces a body of count bytes and sends one byte of it every interval ms.
    void trickle(const QByteArray& path, int interval, int count)
    {
        routes_[path] = makeResponse(200, {}, false, Mode::Trickle, interval, count);
    }
    // Sends body after body for as long as the client reads, never ending.
    void streamWithoutEnd(const QByteArray& path)
    {
        routes_[path] = makeResponse(200, {}, false, Mode::Stream, 0, 0);
    }
    // Sends a status line and then one header line that never ends.
    void endlessHeaderLine(const QByteArray& path)
    {
        routes_[path] = makeResponse(200, {}, false, Mode::EndlessHeader, 0, 0);
    }
    // Sends a status line and then short header lines, one after another, for
    // as long as the client reads.
    void endlessHeaderLines(const QByteArray& path)
    {
        routes_[path] = makeResponse(200, {}, false, Mode::ManyHeaders, 0, 0);
    }
    // Reads the request and closes the connection without a word.
    void hangUp(const QByteArray& path)
    {
        routes_[path] = makeResponse(200, {}, false, Mode::HangUp, 0, 0);
    }
    // Answers body with extra header lines before it.
    void serveWithHeaders(const QByteArray& path, QByteArray headers, QByteArray body,
                          int status = 200)
    {
        routes_[path] =
            makeResponse(status, std::move(body), false, Mode::Whole, 0, 0, std::move(headers));
    }
    // Answers body in chunks of a few bytes, with no length announced.
    void serveChunked(const QByteArray& path, QByteArray body)
    {
        routes_[path] = makeResponse(200, std::move(body), false, Mode::Whole, 0, 0, {}, true);
    }
    // Body bytes the streaming and trickling routes have handed to their sockets.
    qint64 bytesStreamed() const { return streamed_; }
    void remove(const QByteArray& path) { routes_.remove(path); }

    const QList<Request>& requests() const { return requests_; }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            open_.append(socket);
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                pending->append(socket->readAll());
                if (pending->contains("\r\n\r\n")) {
                    const QByteArray head = std::exchange(*pending, {});
                    answer(socket, head);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, pending] {
                open_.removeAll(socket);
                socket->deleteLater();
            });
        }
    }

    void answer(QTcpSocket* socket, const QByteArray& head)
    {
        Request request;
        const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        requests_.append(request);

        const auto route = routes_.constFind(request.path);
        const Response response = route != routes_.constEnd()
                                      ? *route
                                      : makeResponse(404, "<html>Not Found</html>", false);
        if (response.mode == Mode::HangUp) {
            socket->disconnectFromHost();
            return;
        }
        if (response.mode == Mode::EndlessHeader || response.mode == Mode::ManyHeaders) {
            answerWithEndlessHead(socket, response.mode == Mode::ManyHeaders);
            return;
        }
        if (response.mode == Mode::Trickle || response.mode == Mode::Stream) {
            answerEndlessly(socket, response);
            return;
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) +
                           (response.status == 200 ? " OK" : " Error") + "\r\n";
        reply += "Content-Type: text/plain\r\n" + response.headers;
        if (response.chunked) {
            reply += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            for (qsizetype at = 0; at < response.body.size(); at += 7) {
                const QByteArray piece = response.body.mid(at, 7);
                reply += QByteArray::number(piece.size(), 16) + ";x=y\r\n" + piece + "\r\n";
            }
            reply += "0\r\nX-Trailer: t\r\n\r\n";
            socket->write(reply);
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        const qsizetype announced =
            response.stall ? response.body.size() + 1000 : response.body.size();
        reply += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        if (!response.stall)
            reply += "Connection: close\r\n";
        reply += "\r\n" + response.body;
        socket->write(reply);
        socket->flush();
        if (!response.stall)
            socket->disconnectFromHost();
    }

    void answerWithEndlessHead(QTcpSocket* socket, bool manyLines)
    {
        socket->write(manyLines ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 200 OK\r\nX-Pad: ");
        auto lines = std::make_shared<int>(0);
        auto more = [this, socket, manyLines, lines] {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 64 * 1024) {
                QByteArray chunk;
                if (manyLines) {
                    for (int i = 0; i < 1000; ++i)
                        chunk += "X-" + QByteArray::number(++*lines) + ": v\r\n";
                } else {
                    chunk = QByteArray(16 * 1024, 'a');
                }
                socket->write(chunk);
                streamed_ += chunk.size();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    void answerEndlessly(QTcpSocket* socket, const Response& response)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        if (response.mode == Mode::Trickle)
            head += "Content-Length: " + QByteArray::number(response.count) + "\r\n";
        else
            head += "Connection: close\r\n"; // the body runs until the connection ends
        socket->write(head + "\r\n");
        if (response.mode == Mode::Stream) {
            const QByteArray chunk(16 * 1024, 'x');
            auto more = [this, socket, chunk] {
                while (socket->state() == QAbstractSocket::ConnectedState &&
                       socket->bytesToWrite() < 4 * chunk.size()) {
                    socket->write(chunk);
                    streamed_ += chunk.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        auto* timer = new QTimer(socket);
        auto left = std::make_shared<int>(response.count);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, left] {
            if ((*left)-- <= 0) {
                timer->stop();
                return;
            }
            socket->write("x");
            ++streamed_;
        });
        timer->start(response.interval);
    }

    quint16 port_ = 0;
    qint64 streamed_ = 0;
    QMap<QByteArray, Response> routes_;
    QList<Request> requests_;
    QList<QTcpSocket*> open_;
    // Last, so that it goes first: its sockets' handlers use the members above.
    QTcpServer server_;
};

} // namespace korvel::testing
