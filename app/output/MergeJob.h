#pragma once
// Background job of the merge dialog: copies the frames of every input, in order, into one
// output file (leading ID3v2 tags skipped, no tag added); a CFrameStream per input finds the
// frames, which are copied as they are found, so memory does not grow with the inputs. It refuses
// an empty list and an output that is one of its inputs before creating anything, and removes an
// output it could not complete. It owns its copies of the paths; it reports through signals.

#include <QObject>
#include <QString>
#include <QStringList>

#include "CWorkerThread.h"

class CFrameCopier;

class MergeJob final : public QObject, public CWorkerThread {
    Q_OBJECT
public:
    MergeJob(const QStringList &inputs, const QString &output, int priority = kIdlePriority);
    ~MergeJob() override;

    // Results, valid once Done has been sent.
    bool OutputFailed() const { return !m_outputError.isEmpty(); }
    const QString &OutputError() const { return m_outputError; }
    const QStringList &UnreadableInputs() const { return m_unreadable; }
    // One line per unreadable input: the path and why it could not be read.
    const QStringList &InputErrors() const { return m_inputErrors; }
    int Frames() const { return m_frames; }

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
    void CopyInput(const QString &path, CFrameCopier &output);
    void AddUnreadable(const QString &path, int error);

    QStringList m_inputs;
    QString m_output;
    QString m_outputError;
    QStringList m_unreadable;
    QStringList m_inputErrors;
    int m_frames = 0;
};
