// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per user and program: the first start takes a lock file and listens on a local
// socket in the user's runtime folder; a later start sends its file arguments there and ends. Owns
// the lock and the server; what the files mean is the program's business (signal FilesReceived).
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

class CSingleInstance final : public QObject {
    Q_OBJECT
public:
    // `key` names the lock and the socket ("Quorvel" gives "Quorvel MUTEX.lock" and
    // "Quorvel.socket" in the runtime folder).
    explicit CSingleInstance(const QString &key, QObject *parent = nullptr);
    ~CSingleInstance() override;

    // The folder of the lock and the socket: the user's runtime folder, else the temp folder.
    static QString Folder();
    static QString LockPath(const QString &key);
    static QString ServerName(const QString &key);

    // Takes the lock. True when this process is the first copy (also when no lock can be made at
    // all: a missing runtime folder does not stop the program); false when another copy holds it.
    bool Claim();
    // First copy only: listens for later starts. A socket left by a copy that died is removed
    // first (the lock proves nobody uses it). False when the socket cannot be made.
    bool Listen();
    bool IsListening() const;

    // Answer sent back to every request after FilesReceived has run (e.g. the window title).
    void SetReplyFunction(std::function<QString()> reply) { m_reply = std::move(reply); }

    // A later start: sends `files` (absolute paths; may be empty) to the first copy, retrying the
    // connection until `timeoutMs` has passed (the first copy may still be starting), and waits
    // for its answer. False when no copy answered.
    static bool Send(const QString &serverName, const QStringList &files, int timeoutMs,
                     QString *reply = nullptr);

    // The file arguments of a command line as absolute paths: everything after the program name
    // that is not an option (a "--" ends the options); "file:" addresses become local paths.
    static QStringList FileArguments(const QStringList &arguments);

Q_SIGNALS:
    // A later start asked for `files` (empty: it only wants the window brought to the front).
    void FilesReceived(const QStringList &files);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket *socket);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<QString()> m_reply;
};
