// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Worker of the save-block dialog: writes the frames first ... end - 1 of the open file to one
// file (as they are, or as an exact piece with its own header frame), with the ID3v2 tag it is
// given in front (none by default) and no ID3v1 tag, on a thread
// of normal priority, reporting progress; a file it could not complete is removed. It does not
// own the CMp3File, which must outlive the thread.

#include <QByteArray>
#include <QObject>
#include <QString>

#include "CWorkerThread.h"

class CMp3File;

class CBlockSaver final : public QObject, public CWorkerThread {
    Q_OBJECT
public:
    // exact: write the block through CExactPiece (own header frame, sample-exact); false writes
    // a plain copy of the frames.
    CBlockSaver(CMp3File *file, int first, int end, const QString &path, bool exact = false);
    ~CBlockSaver() override;

    // Whether a block cut short by a failure stays on disk (default false: it is removed and the
    // error text says so). Call before Resume().
    void SetKeepIncomplete(bool keep) { m_keepIncomplete = keep; }
    // A rendered ID3v2 tag written in front of the frames. Call before Resume().
    void SetLeader(const QByteArray &tag) { m_leader = tag; }

    bool Succeeded() const { return m_ok; }
    const QString &ErrorText() const { return m_error; }
    // The exact writer's note for the user (a block copied plainly, and why); often empty.
    const QString &Note() const { return m_note; }

signals:
    // Frames done and frames in the block, before each frame whose report the bar can show.
    void Progress(int done, int total);
    // The last report; ok false when the file could not be written completely.
    void Finished(bool ok, const QString &error);

protected:
    int Run(void *argument) override;

private:
    void WriteExact();

    CMp3File *m_file;
    int m_first;
    int m_end;
    QString m_path;
    QByteArray m_leader;
    bool m_exact;
    bool m_keepIncomplete = false;
    bool m_ok = false;
    QString m_error;
    QString m_note;
};
