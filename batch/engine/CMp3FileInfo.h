// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measures the playing time of one MP3 file by walking its frame headers: the first header fixes
// MPEG version and layer, every header found adds its frame's time. It reads 4 bytes per frame and
// decodes nothing; only the duration is used outside. One object per measured file.

#include <cstddef>
#include <cstdint>
#include <string>

class CFileHandle;
class CSyncReader;

class CMp3FileInfo final
{
public:
    // Raw header values of version and layer, as the header bits give them.
    enum Version { Mpeg25 = 0, VersionReserved = 1, Mpeg2 = 2, Mpeg1 = 3 };
    enum Layer { LayerReserved = 0, Layer3 = 1, Layer2 = 2, Layer1 = 3 };

    // The number of one-byte steps a search makes before it gives up.
    static constexpr int kMaxSyncSteps = 10000;

    // Measures the file; Duration() is 0 when it cannot be opened or no header was accepted.
    void Scan(const std::string &path);
    // The same over bytes in memory.
    void ScanBytes(const uint8_t *data, size_t size);
    // Why Scan could not open the file (an errno value or FileAccess::kNotRegularFile); 0 when
    // it could.
    int OpenError() const { return m_openError; }
    // True when a frame header starts in [from, to) of the file: one whose version, layer, bit
    // rate and sample rate are all valid values. Leading ID3v2 tags are not searched.
    static bool HeaderIn(const CFileHandle &file, int64_t from, int64_t to);
    // True when the file holds a frame header within its first kFrameProbeBytes behind leading
    // tags: what tells an MP3 file (or a piece cut from one anywhere) from an empty file or one
    // that is no MP3 at all. Unlike the scan, a false header of an invalid rate does not end it.
    static bool HasFrames(const CFileHandle &file) { return HeaderIn(file, 0, kFrameProbeBytes); }
    static constexpr int64_t kFrameProbeBytes = 1 << 20;

    int Version() const { return m_version; }
    int Layer() const { return m_layer; }
    int Bitrate() const { return m_bitrate; }
    int SampleRate() const { return m_sampleRate; }
    uint64_t HeaderCount() const { return m_headers; }
    // The first header is of free format (bitrate index 0): such frames add no time, so the
    // file cannot be measured and every time-to-byte proportion on it is wrong.
    bool FreeFormat() const { return m_freeFormat; }
    double Seconds() const { return m_seconds; }
    // Playing time in hundredths of a second.
    uint32_t Duration() const { return m_duration; }
    // Where the search for the first header started: behind leading ID3v2 tags, else 0.
    int64_t SearchStart() const { return m_searchStart; }

    // kbit/s for a bitrate index; 0 for free format (index 0), -1 for index 15.
    static int BitrateKbps(int version, int layer, int index);
    // Hz for a sample rate index; 0 for index 3 or a reserved version.
    static int SampleRateHz(int version, int index);
    // Frame length in bytes, integer arithmetic as the header formulas give it.
    static int64_t FrameLength(int version, int layer, int bitrate, int sampleRate, int padding);
    // The total size of the ID3v2 tags at the head of the bytes, or 0.
    static int64_t LeadingTagSize(CSyncReader &reader);

private:
    void Reset();
    void Walk(CSyncReader &reader);
    static bool FindSync(CSyncReader &reader, int64_t &position, int64_t distance, uint32_t &word);

    int m_openError = 0;
    int m_version = 0;
    int m_layer = 0;
    int m_bitrate = 0;
    int m_sampleRate = 0;
    uint64_t m_headers = 0;
    bool m_freeFormat = false;
    double m_seconds = 0.0;
    uint32_t m_duration = 0;
    int64_t m_searchStart = 0;
};
