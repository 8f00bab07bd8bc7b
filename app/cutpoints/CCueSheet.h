// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A CUE sheet read from bytes: the disc's title and performer, the FILE names, the tracks with
// their INDEX 01 position (in CUE frames, 75 per second), title and performer, and the
// warnings met while reading. It maps the tracks onto an MP3 file's frames as cut points.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "CCutPointImport.h"

class CFrameGrid;

class CCueSheet final {
public:
    struct Track {
        int number = 0;
        int64_t position = 0; // INDEX 01 in CUE frames
        QString title;
        QString performer;
        QString file; // the FILE entry the track stands under (empty before any)
    };

    // Reads UTF-8 (with or without BOM) or GBK text; never fails, any bytes give some result.
    // Tracks without INDEX 01 are left out with a warning.
    void Parse(const QByteArray &bytes);

    const QString &Title() const { return m_title; }
    const QString &Performer() const { return m_performer; }
    const QStringList &Files() const { return m_files; }
    const std::vector<Track> &Tracks() const { return m_tracks; }
    const QStringList &Warnings() const { return m_warnings; }

    // Cut points at the tracks' positions (CFrameGrid::CutOfCueFrames), with the pieces' titles
    // (track TITLE/PERFORMER; disc TITLE as album, disc PERFORMER as artist where the track has
    // none). A position at frame 0 gives no cut but names piece 0; positions at or past the end
    // and tracks that fall into the frame of the track before them are dropped with a warning,
    // as is a FILE name other than `openFileName`.
    CCutPointImport Map(const CFrameGrid &grid, const QString &openFileName) const;

    // "MM:SS:FF" of a CUE frame count (minutes may exceed 99).
    static QString FormatTime(int64_t cueFrames);
    // Reads "MM:SS:FF" (SS < 60, FF < 75, MM of up to 7 digits); false when it is not one.
    static bool ParseTime(const QString &text, int64_t *cueFrames);

private:
    void FinishTrack();

    QString m_title;
    QString m_performer;
    QStringList m_files;
    std::vector<Track> m_tracks;
    QStringList m_warnings;
    // Track being read.
    bool m_inTrack = false;
    bool m_hasIndex = false;
    Track m_current;
};
