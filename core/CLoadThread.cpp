// SPDX-License-Identifier: GPL-3.0-or-later
#include "CLoadThread.h"

#include <algorithm>
#include <cstdint>

#include "CMp3File.h"
#include "CMp3Frame.h"

CLoadThread::CLoadThread(const std::string &path, bool quickLoad, QObject *parent)
    : QObject(parent), CWorkerThread(nullptr, kIdlePriority), m_path(path), m_quickLoad(quickLoad)
{
}

CLoadThread::~CLoadThread()
{
    Wait();
}

CMp3File *CLoadThread::File() const
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return m_file.get();
}

std::unique_ptr<CMp3File> CLoadThread::TakeFile()
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    return std::move(m_file);
}

int CLoadThread::TakeProgress()
{
    m_progressPosted.store(false);
    return m_progress.load();
}

void CLoadThread::PostProgress(int position)
{
    m_progress.store(position);
    if (!m_progressPosted.exchange(true))
        emit ProgressPosted();
}

int CLoadThread::Run(void *)
{
    emit LoadingStarted();
    emit ProgressText(ScanText());

    auto file = std::make_unique<CMp3File>(m_path);
    file->ClearFrames();
    const int64_t size = std::max<int64_t>(file->FileSize(), 1);
    if (m_backgroundLevels)
        emit ProgressRange(0, kScanSteps);
    bool complete = file->Scan([this, size](int64_t offset) {
        if (m_backgroundLevels)
            PostProgress(static_cast<int>(std::min<int64_t>(offset, size) * kScanSteps / size));
        return !m_cancel.load();
    });

    const int count = file->Count();
    if (complete && m_backgroundLevels) {
        // Frame 0's level also fixes the frame length that every time value rests on.
        if (count > 0) {
            file->Frame(0)->Level();
            if (!m_quickLoad)
                file->StartBackgroundLevels(kLevelStep);
        }
    } else if (complete) {
        emit ProgressText(LevelText());
        emit ProgressRange(0, count - 1);
        if (m_quickLoad) {
            // Frame 0's level is needed in both modes: it also fixes the frame length that every
            // time value rests on. The bar still walks through the file in steps of five.
            for (int i = 0; i < count && !m_cancel.load(); i += kLevelStep) {
                if (i == 0)
                    file->Frame(0)->Level();
                PostProgress(i);
            }
        } else {
            file->PrecomputeLevels(kLevelStep, [this](int i) {
                PostProgress(i);
                return !m_cancel.load();
            });
        }
    }

    if (m_cancel.load()) {
        // Nothing is handed over: the window keeps the file it has.
        file.reset();
        m_cancelled.store(true);
    }
    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        m_file = std::move(file);
    }
    emit LoadFinished(this);
    emit LoadingEnded();
    return 0;
}
