// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar's note that the open file's waveform levels are still being measured in the
// background, with the share done (CLevelProgress). The measurement has no signals, so the note
// polls its source a few times a second on the GUI thread, from the first poll after a file is
// handed over until the measurement ends. It owns neither the file nor the measurement.
#include "CLevelProgress.h"

#include <QLabel>
#include <QTimer>

#include <functional>

class CLevelIndicator final : public QLabel {
    Q_OBJECT
public:
    // Updates the progress it is given from the open file's measurement (nothing runs without
    // a file, with the setting off or with quick loading).
    using Source = std::function<void(CLevelProgress &)>;
    // Between polls: often enough to look alive, rare enough to cost nothing.
    static constexpr int kPollMs = 250;

    explicit CLevelIndicator(Source source, QWidget *parent = nullptr);

    // Another file was handed over, or the file was dropped: the note goes, and comes back at
    // the first poll that finds a measurement still running. A file measured before then (a
    // small one) never shows it.
    void Restart();
    bool IsPolling() const { return m_timer.isActive(); }

private:
    void Poll();

    Source m_source;
    QTimer m_timer;
    CLevelProgress m_progress;
};
