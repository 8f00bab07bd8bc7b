#pragma once
// The preview player of page 1 over QMediaPlayer and QAudioOutput: opens one file and offers
// play, pause, resume, stop, seek and the position in milliseconds. With no sound device it
// stays silent; the page relies on nothing but the position.

#include <QObject>

#include <cstdint>

class QAudioOutput;
class QMediaPlayer;

class CPreviewPlayer final : public QObject
{
    Q_OBJECT
public:
    explicit CPreviewPlayer(const QString &path, QObject *parent = nullptr);
    ~CPreviewPlayer() override;

    void Play();
    void Pause();
    void Resume();
    void Stop();
    void Seek(int64_t milliseconds);
    int64_t Position() const;
    bool IsPlaying() const;
    QMediaPlayer *MediaPlayer() const { return m_player; }

signals:
    // Playing reached the end of the file.
    void Finished();

private:
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
};
