#pragma once
// Background job of the merge dialog: copies the frames of every input, in order, into one
// output file (leading ID3v2 tags skipped, no tag added); a CFrameStream per input finds the
// frames. It owns its copies of the paths; it reports to the dialog through signals.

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
    int Frames() const { return m_frames; }

signals:
    // Percentage of the current input's frames already written: 0 first for every input, then
    // no faster than a bar can show.
    void Progress(int percent);
    // Every input has been processed and the output closed.
    void Done();

protected:
    int Run(void *argument) override;

private:
    void CopyInput(const QString &path, CFrameCopier &output);

    QStringList m_inputs;
    QString m_output;
    QString m_outputError;
    QStringList m_unreadable;
    int m_frames = 0;
};
