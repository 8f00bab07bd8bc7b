// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Brings a file's "levels arrived" news, which its CLevelFiller gives on worker threads, to the
// GUI thread: it takes the stretch of frames that arrived there and tells it on with Arrived(),
// at most every kDelayMs while many arrive, so that a busy measurement does not repaint the
// window for every run of frames. The queue keeps only a small shared relay as its listener;
// watching another queue, or destroying this object, cuts it off, so no news reaches an object
// that is gone. It owns neither the queue nor the file.
#include <QObject>
#include <QTimer>

#include <memory>

class CLevelFiller;

class CLevelArrivals final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 40;

    explicit CLevelArrivals(QObject *parent = nullptr);
    ~CLevelArrivals() override;

    // Listens to `levels` (nullptr: to none) from now on; news of the queue watched before is
    // dropped. The queue must live until it is no longer watched.
    void Watch(CLevelFiller *levels);

Q_SIGNALS:
    // Levels of frames first ... last (some of them) arrived.
    void Arrived(int first, int last);

private:
    struct Relay;
    void OnPosted();
    void OnTimer();

    std::shared_ptr<Relay> m_relay;
    CLevelFiller *m_levels = nullptr;
    QTimer m_timer;
    int m_first = -1;
    int m_last = -1;
};
