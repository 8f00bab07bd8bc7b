// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {
// First word of every request, so that a stray client is told apart from a later start.
constexpr quint32 kMagic = 0x51564831; // "QVH1"
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
constexpr qint64 kMaxRequestBytes = 16 * 1024 * 1024;
constexpr int kIdleClientMs = 30000;
}

CSingleInstance::CSingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key)
{
}

// The server goes before the lock: a later start that finds no lock finds no socket either.
CSingleInstance::~CSingleInstance()
{
    delete m_server;
    m_server = nullptr;
}

QString CSingleInstance::Folder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QString CSingleInstance::LockPath(const QString &key)
{
    return Folder() + QLatin1Char('/') + key + QStringLiteral(" MUTEX.lock");
}

QString CSingleInstance::ServerName(const QString &key)
{
    return Folder() + QLatin1Char('/') + key + QStringLiteral(".socket");
}

bool CSingleInstance::Claim()
{
    m_lock = std::make_unique<QLockFile>(LockPath(m_key));
    // Only a dead owner makes the lock stale, never its age: a copy may run for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    return m_lock->error() != QLockFile::LockFailedError;
}

bool CSingleInstance::Listen()
{
    if (m_server)
        return m_server->isListening();
    const QString name = ServerName(m_key);
    // We hold the lock, so a socket file that is still there belongs to a copy that died.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return m_server->listen(name);
}

bool CSingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A client that never finishes its request does not stay connected for good.
        QTimer::singleShot(kIdleClientMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket *socket)
{
    // A request starts with the magic word; anything else is not a later start.
    if (socket->bytesAvailable() >= qint64(sizeof(quint32))) {
        quint32 magic = 0;
        QDataStream peek(socket->peek(sizeof(quint32)));
        peek >> magic;
        if (magic != kMagic) {
            socket->abort();
            return;
        }
    }
    QDataStream in(socket);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    quint32 magic = 0;
    QStringList files;
    in >> magic >> files;
    if (!in.commitTransaction()) {
        // Wait for the rest of the request; a client that sends far more than any list of
        // paths is not a later start.
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->abort();
        return;
    }
    if (magic != kMagic) {
        socket->abort();
        return;
    }
    Q_EMIT FilesReceived(files);
    QDataStream out(socket);
    out.setVersion(kStreamVersion);
    out << (m_reply ? m_reply() : QString());
    socket->flush();
    socket->disconnectFromServer();
}

bool CSingleInstance::Send(const QString &serverName, const QStringList &files, int timeoutMs,
                           QString *reply)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime()))))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        // The first copy holds the lock but may not listen yet: try again shortly.
        QThread::msleep(50);
    }
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << kMagic << files;
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(0, deadline.remainingTime()))))
            return false;
    }
    QDataStream in(&socket);
    in.setVersion(kStreamVersion);
    for (;;) {
        in.startTransaction();
        QString answer;
        in >> answer;
        if (in.commitTransaction()) {
            if (reply)
                *reply = answer;
            return true;
        }
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return false;
        socket.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime())));
    }
}

QStringList CSingleInstance::FileArguments(const QStringList &arguments)
{
    QStringList files;
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (options && argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        if (options && argument.startsWith(QLatin1Char('-')))
            continue;
        if (argument.isEmpty())
            continue;
        const QString path = argument.startsWith(QStringLiteral("file:"))
                                 ? QUrl(argument).toLocalFile()
                                 : argument;
        files.append(QFileInfo(path).absoluteFilePath());
    }
    return files;
}
