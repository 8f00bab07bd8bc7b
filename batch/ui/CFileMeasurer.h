// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measures files' playing time on a worker thread so that the window stays responsive while a
// long file is scanned. Each request gets a token; Measured(token, result) follows on the owner's
// (GUI) thread, and the page keeps the tokens it still waits for (on the row, or beside its source)
// and drops every other result. Destroying the measurer drops the requests not yet begun and
// waits for the one being measured: no result arrives afterwards.

#include "CFrameLength.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

class CFileMeasurer final : public QObject
{
    Q_OBJECT
public:
    // One file as the mode's rule measures it.
    struct Result {
        QString path;
        bool frameMode = false;
        uint32_t duration = 0;      // the engine's measure (CMp3FileInfo), in hundredths
        bool freeFormat = false;    // the engine's measure met a free-format header first
        CFrameLength frames;        // the frame sum, in the frame-accurate mode only
        // The time shown: the frame sum in the frame-accurate mode, the engine's measure else.
        int64_t Hundredths() const;
    };
    // What a length cell or label shows while its file is being measured.
    static constexpr const char *kPending = "正在测量…";

    explicit CFileMeasurer(QObject *parent = nullptr);
    ~CFileMeasurer() override;

    // The same measure on the calling thread (what a job needs before its result came).
    static Result MeasureNow(const QString &path, bool frameMode);
    // Starts measuring `path`; returns the request's token (never 0).
    uint64_t Start(const QString &path, bool frameMode);
    // Forgets the requests not yet begun: their results never come.
    void DropQueued();

    // List rows wait for their token in column 0's data under this role (0: not waiting).
    static constexpr int kTokenRole = Qt::UserRole + 8;
    // Marks `item` as waiting for `token` and shows the placeholder in `column`.
    static void MarkPending(QTreeWidgetItem *item, int column, uint64_t token);
    static uint64_t PendingToken(const QTreeWidgetItem *item);
    // The row still waiting for `token` with `path` in column 0, no longer waiting; nullptr when
    // that row was removed or measured again since.
    static QTreeWidgetItem *TakePending(QTreeWidget *list, uint64_t token, const QString &path);

signals:
    void Measured(quint64 token, const CFileMeasurer::Result &result);

private:
    QThreadPool m_pool;
    uint64_t m_lastToken = 0;
};
