#pragma once
// Compares the first audio frames of the files to be merged: a stream whose frames change MPEG
// version, sample rate or channel count part way is rejected by decoders, so the merge dialog
// warns before writing one. GUI-free; it reads one frame per file and keeps nothing.

#include <QString>
#include <QStringList>

class CMergeFormatCheck final {
public:
    // The first frame's format of one file.
    struct Format {
        int version = 0;    // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
        int sampleRate = 0; // Hz
        int channels = 0;   // 1 or 2
        bool operator==(const Format &) const = default;
    };

    // Reads the first frame behind the leading ID3v2 tags; false when the file cannot be read or
    // holds no frame.
    static bool FirstFormat(const QString &path, Format &format);
    // Empty when the files with a frame all agree with the first of them; otherwise a message
    // (Chinese) naming the first file that differs, what differs, and the first file's values.
    // Files that cannot be read or hold no frame are left to the merge itself.
    static QString Mismatch(const QStringList &inputs);
    // "MPEG-1", "MPEG-2" or "MPEG-2.5".
    static QString VersionText(int version);
};
