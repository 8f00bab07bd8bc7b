#include "CLoadThread.h"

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
    file->Scan();

    emit ProgressText(LevelText());
    const int count = file->Count();
    emit ProgressRange(0, count - 1);

    if (m_quickLoad) {
        // Frame 0's level is needed in both modes: it also fixes the frame length that every
        // time value rests on. The bar still walks through the file in steps of five.
        for (int i = 0; i < count; i += kLevelStep) {
            if (i == 0)
                file->Frame(0)->Level();
            PostProgress(i);
        }
    } else {
        file->PrecomputeLevels(kLevelStep, [this](int i) {
            PostProgress(i);
            return true;
        });
    }

    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        m_file = std::move(file);
    }
    emit LoadFinished(this);
    emit LoadingEnded();
    return 0;
}
