// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Receives a CSegmentSaver's reports on the test's (GUI) thread, as wizard page 6 does, through
// blocking queued connections, and keeps them in order. An optional hook runs on each report.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "CSegmentSaver.h"

class SignalRecorder final : public QObject {
    Q_OBJECT
public:
    struct Report {
        enum Kind { FileProgress, Total, Position, Done } kind;
        qint64 value;
        QString path;
    };

    explicit SignalRecorder(CSegmentSaver *saver)
    {
        const auto blocking = Qt::BlockingQueuedConnection;
        connect(saver, &CSegmentSaver::FileProgress, this,
                [this](int percent, const QString &path) { Add({Report::FileProgress, percent, path}); },
                blocking);
        connect(saver, &CSegmentSaver::TotalSet, this,
                [this](qint64 total) { Add({Report::Total, total, {}}); }, blocking);
        connect(saver, &CSegmentSaver::FramePosition, this,
                [this](int frame) { Add({Report::Position, frame, {}}); }, blocking);
        connect(saver, &CSegmentSaver::Done, this, [this] { Add({Report::Done, 0, {}}); },
                blocking);
    }

    std::vector<Report> reports;
    std::function<void(const Report &)> hook;

    int Count(Report::Kind kind) const
    {
        int n = 0;
        for (const Report &r : reports)
            n += r.kind == kind;
        return n;
    }

private:
    void Add(const Report &report)
    {
        reports.push_back(report);
        if (hook)
            hook(report);
    }
};
