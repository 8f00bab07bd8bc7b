// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether files can be joined into one playable stream: reads the first audio frame of each
// input (behind any leading ID3v2 tags) and finds the first input whose MPEG version, sample
// rate or channel count differs from the first input's. GUI-free; it opens each file briefly
// and keeps nothing.

#include <QString>
#include <QStringList>

#include <optional>

class CMergeCompatibility final {
public:
    struct Format {
        int version = 0;    // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
        int sampleRate = 0; // Hz
        int channels = 0;   // 1 or 2

        bool operator==(const Format &other) const = default;
    };

    struct Mismatch {
        QString path;      // the input that differs
        Format format;     // its format
        QString reference; // the first input with a frame, whose format the others must match
        Format expected;   // that input's format
    };

    // The format of the first frame of `path`; none when the file cannot be opened (named
    // pipes and folders included) or holds no frame.
    static std::optional<Format> FirstFrameFormat(const QString &path);
    // The first input whose format differs from the first input that has a frame; none when
    // all agree. Inputs that cannot be read are passed over (the merge reports them).
    static std::optional<Mismatch> FirstMismatch(const QStringList &inputs);

    // "MPEG-1, 44100 Hz, 立体声" and the like.
    static QString Describe(const Format &format);
    // The question the merger asks before writing such a list.
    static QString QuestionText(const Mismatch &mismatch);
};
