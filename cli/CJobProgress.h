// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress of one running job as the runner's display reads it: a fraction in thousandths
// that the job's thread sets and the display thread polls, and the stop flag that the job looks
// at between steps. It only holds numbers; it prints nothing.

#include <atomic>

class CJobProgress final {
public:
    static constexpr int kScale = 1000;

    explicit CJobProgress(const std::atomic<bool> *stop = nullptr) : m_stop(stop) {}

    // Sets the part [from, to) of the job (fractions of the whole) that the next Set() calls
    // fill; Set(done, total) then places the job within it.
    void SetPhase(double from, double to)
    {
        m_from = from;
        m_to = to;
        Store(from);
    }
    void Set(double done, double total)
    {
        const double part = total > 0 ? (done < total ? done / total : 1.0) : 0.0;
        Store(m_from + (m_to - m_from) * (part > 0 ? part : 0.0));
    }
    void Finish() { m_thousandths.store(kScale); }
    int Thousandths() const { return m_thousandths.load(); }

    // True once the user asked the run to stop (an interrupt).
    bool Stopped() const { return m_stop && m_stop->load(); }

private:
    void Store(double fraction)
    {
        int value = static_cast<int>(fraction * kScale);
        value = value < 0 ? 0 : (value > kScale ? kScale : value);
        // A job's progress never runs backwards on screen.
        int old = m_thousandths.load();
        while (value > old && !m_thousandths.compare_exchange_weak(old, value)) {
        }
    }

    const std::atomic<bool> *m_stop;
    std::atomic<int> m_thousandths{0};
    double m_from = 0.0;
    double m_to = 1.0;
};
