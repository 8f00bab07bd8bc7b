// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLevelArrivals.h"

#include "CLevelFiller.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>

// What the queue holds as its listener: it posts to the receiver while there is one.
struct CLevelArrivals::Relay {
    std::mutex mutex;
    CLevelArrivals *receiver;

    explicit Relay(CLevelArrivals *to) : receiver(to) { }

    void Post()
    {
        // Posted under the lock: Detach() waits until the event is queued, and a receiver
        // destroyed afterwards takes its queued events with it.
        std::lock_guard lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(receiver, &CLevelArrivals::OnPosted, Qt::QueuedConnection);
    }

    void Detach()
    {
        std::lock_guard lock(mutex);
        receiver = nullptr;
    }
};

CLevelArrivals::CLevelArrivals(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CLevelArrivals::OnTimer);
}

CLevelArrivals::~CLevelArrivals()
{
    if (m_relay)
        m_relay->Detach();
}

void CLevelArrivals::Watch(CLevelFiller *levels)
{
    if (m_relay)
        m_relay->Detach();
    m_relay.reset();
    m_timer.stop();
    m_first = -1;
    m_last = -1;
    m_levels = levels;
    if (!levels)
        return;
    m_relay = std::make_shared<Relay>(this);
    levels->SetListener([relay = m_relay] { relay->Post(); });
}

void CLevelArrivals::OnPosted()
{
    // News posted before another queue was watched finds nothing here, or the new queue's.
    if (!m_levels)
        return;
    const auto [first, last] = m_levels->TakeArrived();
    if (last < 0)
        return;
    m_first = m_first < 0 ? first : std::min(m_first, first);
    m_last = std::max(m_last, last);
    if (!m_timer.isActive())
        m_timer.start();
}

void CLevelArrivals::OnTimer()
{
    const int first = m_first;
    const int last = m_last;
    m_first = -1;
    m_last = -1;
    if (last >= 0)
        emit Arrived(first, last);
}
