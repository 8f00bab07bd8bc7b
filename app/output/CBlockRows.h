#pragma once
// The figures of the save-block list: for each block its start, stop and duration as
// "h:m:s" from byte counts and frame 0's bit rate, and its size as "n KB" or "n 字节". It reads
// the frame lengths of the index once; it does not keep the file.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class CMp3File;

class CBlockRows final {
public:
    explicit CBlockRows(CMp3File *file);

    // Bytes of the frames a ... b (both included) that the index holds.
    int64_t Bytes(int a, int b) const;
    // Bytes(a, b) x 8 / bit rate of frame 0, in whole seconds (0 without frame 0).
    int64_t Seconds(int a, int b) const;
    // "No.", "开始", "停止", "时长", "大小" of block k (counted from 1) = frames first ... end - 1.
    QStringList Row(int k, int first, int end) const;

    static QStringList Headers();
    static QString TimeText(int64_t seconds); // "%d:%d:%d"
    static QString SizeText(int64_t bytes);   // "%d KB" above 1024 bytes, else "%d 字节"

private:
    std::vector<int64_t> m_prefix; // m_prefix[i] = bytes of frames 0 ... i - 1
    int m_bitrate = 0;
};
