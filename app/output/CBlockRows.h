// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of the save-block list: for each block its start, stop and duration as "h:m:s"
// from the file's exact sample counts (the same times every window shows), and its size as
// "n KB" or "n 字节" from the frame lengths. It reads the frame lengths of the index once and
// keeps the file (not owned) for its sample counts.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class CMp3File;

class CBlockRows final {
public:
    explicit CBlockRows(const CMp3File *file);

    // Bytes of the frames a ... b (both included) that the index holds.
    int64_t Bytes(int a, int b) const;
    // Whole seconds (truncated) of the frames a ... b, both included, from the exact sample
    // counts: SamplesBefore(b + 1) - SamplesBefore(a) over the sample rate (0 without frames).
    int64_t Seconds(int a, int b) const;
    // Whole seconds (truncated) from the start of the file to the start of frame n.
    int64_t SecondsBefore(int n) const;
    // "序号", "开始", "停止", "时长", "大小" of block k (counted from 1) = frames first ... end - 1:
    // the start times of frames first and end, the length of frames first ... end - 1, and the
    // bytes of frames first ... end.
    QStringList Row(int k, int first, int end) const;

    static QStringList Headers();
    static QString TimeText(int64_t seconds); // "%d:%d:%d"
    static QString SizeText(int64_t bytes);   // "%d KB" above 1024 bytes, else "%d 字节"

private:
    const CMp3File *m_file;
    std::vector<int64_t> m_prefix; // m_prefix[i] = bytes of frames 0 ... i - 1
};
