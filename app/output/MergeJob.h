// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Background job of the merge dialog: copies the frames of every input, in order, into one
// output file (leading ID3v2 tags skipped, no tag added); a CFrameStream per input finds the
// frames, which are copied as they are found, so memory does not grow with the inputs. It refuses
// an empty list and an output that is one of its inputs before creating anything, and removes an
// output it could not complete. In exact mode the readable inputs are joined by CExactJoin
// instead (one new header frame for the whole, clean joins), headed by the first input's tags
// as an ID3v2 tag when asked. It owns its copies of the paths; it reports through signals.

#include <QObject>
#include <QString>
#include <QStringList>

#include "CId3v2Builder.h"
#include "CWorkerThread.h"

class CFrameCopier;

class MergeJob final : public QObject, public CWorkerThread {
    Q_OBJECT
public:
    // exact: join through CExactJoin; false copies the frames as they are.
    MergeJob(const QStringList &inputs, const QString &output, int priority = kIdlePriority,
             bool exact = false);
    ~MergeJob() override;
    // In exact mode the output gets the first readable input's tags as an ID3v2 tag of this
    // version (none by default). Call before Resume().
    void SetTagOptions(const Id3v2Options &options) { m_id3v2 = options; }

    // Results, valid once Done has been sent.
    bool OutputFailed() const { return !m_outputError.isEmpty(); }
    const QString &OutputError() const { return m_outputError; }
    const QStringList &UnreadableInputs() const { return m_unreadable; }
    // One line per unreadable input: the path and why it could not be read.
    const QStringList &InputErrors() const { return m_inputErrors; }
    int Frames() const { return m_frames; }
    // The exact join's note for the user (a plain join, and why); often empty.
    const QString &Note() const { return m_note; }

    // Empty when the first audio frames of all readable `inputs` agree in MPEG version, sample
    // rate and channel count; otherwise a message naming the first input that differs from the
    // first one and how. Reads one frame per input; safe to call from any thread.
    static QString FormatMismatch(const QStringList &inputs);

signals:
    // Percentage of the current input's audio bytes already written: 0 first for every input,
    // then no faster than a bar can show.
    void Progress(int percent);
    // Every input has been processed and the output closed.
    void Done();

protected:
    int Run(void *argument) override;

private:
    void Merge();
    void MergeExact();
    void CopyInput(const QString &path, CFrameCopier &output);
    void AddUnreadable(const QString &path, int error);

    QStringList m_inputs;
    QString m_output;
    bool m_exact;
    Id3v2Options m_id3v2{0, true};
    QString m_outputError;
    QString m_note;
    QStringList m_unreadable;
    QStringList m_inputErrors;
    int m_frames = 0;
};
