#include "CPreviewPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

CPreviewPlayer::CPreviewPlayer(const QString &path, QObject *parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    m_player->setSource(QUrl::fromLocalFile(path));
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit Finished();
    });
}

CPreviewPlayer::~CPreviewPlayer()
{
    m_player->stop();
}

void CPreviewPlayer::Play()
{
    m_player->play();
}

void CPreviewPlayer::Pause()
{
    m_player->pause();
}

void CPreviewPlayer::Resume()
{
    m_player->play();
}

void CPreviewPlayer::Stop()
{
    // Held rather than stopped: the page rewinds next, and playing again from a held stream is
    // reliable where a play right after stop and seek sometimes never starts.
    m_player->pause();
}

void CPreviewPlayer::Seek(int64_t milliseconds)
{
    m_player->setPosition(milliseconds);
}

int64_t CPreviewPlayer::Position() const
{
    return m_player->position();
}

bool CPreviewPlayer::IsPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}
