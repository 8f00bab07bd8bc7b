// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the tests of how writers open and finish their outputs (included by the test
// programs of several areas): an operation that must return although a named pipe has its
// output's name, a folder the writer may not write into (also when the tests run as root), and
// the hidden files a writer might leave behind.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace outputchecks {

// Runs `operation` on a thread of its own and waits up to a minute. When it has not returned
// (a writer waiting for a reader of the pipe `fifo`, or a reader waiting for a writer), the pipe
// is opened from both ends and closed again, which releases the waiting open: a writer then
// meets a broken pipe (EPIPE; the signal is ignored), a reader the end of the data. False is
// returned then; the test never blocks.
inline bool ReturnsOnPipe(const QString &fifo, const std::function<void()> &operation)
{
    std::future<void> done = std::async(std::launch::async, operation);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
        return true;
    std::signal(SIGPIPE, SIG_IGN);
    const QByteArray name = QFile::encodeName(fifo);
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    if (reader >= 0)
        ::close(reader);
    done.wait();
    return false;
}

// While it lives, `folder` has no write permission for anyone. A process running as root
// ignores permissions, so the calling thread (and every thread it starts meanwhile) also gives
// up the capabilities that override them; they come back at the end.
class ReadOnlyFolder final {
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        m_active = ::chmod(m_folder.constData(), 0555) == 0;
        if (m_active && ::geteuid() == 0)
            m_active = SetOverride(false);
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() == 0)
            SetOverride(true);
        ::chmod(m_folder.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    bool Active() const { return m_active; }

private:
    // Capabilities are per thread on Linux: the raw calls change the calling thread only.
    static bool SetOverride(bool on)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH)
            | (1u << CAP_FOWNER);
        if (on)
            data[0].effective |= mask & data[0].permitted;
        else
            data[0].effective &= ~mask;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    QByteArray m_folder;
    bool m_active = false;
};

// Names in `folder` that start with a dot: the hidden files a writer works in.
inline QStringList HiddenFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace outputchecks
