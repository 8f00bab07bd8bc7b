// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window says about the open file's background level measurement (CLevelFiller):
// nothing while none runs, else the share of frames handled, as "正在测量波形电平… 42%". It keeps
// the counts it is given and never touches the filler's threads.
#include <QString>

class CLevelFiller;

class CLevelProgress final {
public:
    // Forgets what was seen: nothing is shown until the next Update().
    void Clear();
    // One look at a measurement: `running`, with `done` of `total` frames handled.
    void Update(bool running, int total, int done);
    // The same from a filler; none means that nothing runs.
    void Update(const CLevelFiller *filler);

    bool Visible() const { return m_visible; }
    // 0 ... 100, rounded down, so that 100 means every frame has been handled.
    int Percent() const { return m_percent; }
    // The text to show; empty while nothing is shown.
    QString Text() const;

private:
    bool m_visible = false;
    int m_percent = 0;
};
