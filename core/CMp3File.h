// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open MP3 file: its descriptor, the audio start behind leading ID3v2 tags, the frame index
// (one 32-byte CMp3Frame per frame found, held by value), the scan cursor, a decoder instance for
// levels, the measuring queue of its levels once used and, on demand, the reader of its ID3v1
// block. It does not play, paint or write anything.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CMp3Decoder.h"
#include "CMp3Frame.h"

class CId3v1Tag;
class CLevelFiller;
class CLevelMeter;

class CMp3File final {
public:
    explicit CMp3File(const std::string &path); // never fails; an unopenable file has Fd() == -1
    ~CMp3File();
    CMp3File(const CMp3File &) = delete;
    CMp3File &operator=(const CMp3File &) = delete;

    int Count() const { return static_cast<int>(m_frames.size()); }
    // None when out of range. The pointer stays valid until the index is cleared or grows.
    CMp3Frame *Frame(int i) const;
    // Appends an entry made from the cursor's frame (a free-format frame keeps the length the
    // search measured); returns the new count.
    int AddFrame(const CMp3Frame &cursor);
    void ClearFrames(); // also gives the index's memory back
    // Place of `frame` in the index, -1 when it is not an entry of this file.
    int IndexOf(const CMp3Frame *frame) const;
    CMp3Frame &Cursor() { return *m_cursor; }
    const std::string &FileName() const { return m_path; }
    CId3v1Tag *Id3v1Tag(); // none when the file has no ID3v1 block
    // Writes "%d:%d:%d(fr=%d)" for frame n (whole seconds of SecondsBefore(n), truncated);
    // returns the characters written (0 for no frames).
    int FormatFrameTime(int n, std::string &text);
    // Exact time of the start of frame n: n frames of the first frame's samples per frame, in a
    // 64-bit sample count, over its sample rate. Every window shows times from here, so the
    // same frame has the same time everywhere (n == Count() gives the file's length).
    int64_t SamplesBefore(int n) const;
    double SecondsBefore(int n) const;
    int SampleRate() const; // of the first frame; 0 without frames

    // Builds the frame index from the audio start (the whole scan), with the frame search's rules
    // (CFrameSync: chained frames, every layer, free format). `progress(offset)` is called
    // now and then with the scan's position in the file; returning false stops the scan, which
    // then returns false with the index holding the frames found so far.
    bool Scan(const std::function<bool(int64_t)> &progress = {});
    // Computes the level of every `step`-th frame (0, step, 2*step, ...). `progress(i)` is called
    // on the calling thread, in ascending order, before frame i is measured; returning false
    // stops early. Kept levels are not recomputed. Large files are measured on several threads,
    // each with a decoder instance of its own; the call returns when all of them are done.
    void PrecomputeLevels(int step, const std::function<bool(int)> &progress = {});
    // Level of frame i measured now with this file's decoder (0 for a frame not in the index).
    // CMp3Frame::Level() calls it once and keeps the result.
    int MeasureLevel(int i);
    // The measuring queue of this file's levels (CLevelFiller), made on first use: views ask it
    // for the levels they lack, and it measures every `step`-th frame in the background once
    // StartBackgroundLevels() ran. Its workers are stopped by StopBackgroundLevels(),
    // ClearFrames() (which also drops the queue) and the destructor.
    CLevelFiller &Levels();
    void StartBackgroundLevels(int step);
    void StopBackgroundLevels();
    // The queue while its background measurement runs or has run; none before it is started.
    const CLevelFiller *BackgroundLevels() const;

    int Fd() const { return m_fd; }
    // Why the file could not be opened (FileAccess codes; 0 when it is open).
    int OpenError() const { return m_openError; }
    // Why an opened file is refused as MP3 ("不是 MP3 文件：这是一个 WAV（RIFF）文件" for a known
    // container or other audio format); empty when it is not. A refused file scans to no frames.
    const std::string &Refusal() const { return m_refusal; }
    // The reason to show when the file gives no audio: the open error's text, the refusal, or
    // empty when it opened and was not refused.
    std::string OpenErrorText() const;
    int64_t AudioStart() const { return m_audioStart; }
    int64_t FileSize() const { return m_fileSize; } // size when the file was opened
    int64_t CurrentFileSize() const;                // size now (the ID3v1 reader asks afresh)
    // Positioned read of up to `size` bytes at `offset`; returns the bytes delivered (0 on error).
    int ReadAt(int64_t offset, uint8_t *buffer, int size) const;
    CMp3Decoder &Decoder() { return m_decoder; }

private:
    std::string m_path;
    int m_fd = -1;
    int m_openError = 0;
    std::string m_refusal;
    int64_t m_audioStart = 0;
    int64_t m_fileSize = 0;
    std::unique_ptr<CId3v1Tag> m_id3v1;
    std::unique_ptr<CMp3Frame> m_cursor;
    std::vector<CMp3Frame> m_frames;
    CMp3Decoder m_decoder;
    std::unique_ptr<CLevelMeter> m_levelMeter; // uses m_decoder
    std::unique_ptr<CLevelFiller> m_levelFiller; // uses m_frames
};
