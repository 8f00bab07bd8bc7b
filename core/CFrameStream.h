// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sequential frame reader of a whole MP3 stream: finds the frames one after the other from the
// input's current position, optionally loads their bytes, then decodes them all to PCM or writes
// them all unchanged; or hands each frame over as it is found (visiting, decoding while reading)
// without keeping any, for inputs of any size. It owns the frames it keeps and one decoder
// instance; it does not own the input or output streams. Reports go out as signals (connect them queued or blocking queued from a
// window); they cost nothing while unconnected. Use an object from one thread only.

#include <QObject>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "CMp3Decoder.h"
#include "CStreamFrame.h"

class CFrameStream final : public QObject {
    Q_OBJECT
public:
    explicit CFrameStream(QObject *parent = nullptr);
    ~CFrameStream() override;

    // Scans from the input's current position (the caller positions it, e.g. behind leading ID3v2
    // tags). The frames are those the frame index finds (CFrameSync: MPEG-1, 2 and 2.5, every
    // layer, free format, streams of chained frames; another format's file has none). With
    // `loadData` every frame's bytes are kept (a frame cut short by the end keeps only the bytes
    // present). Returns the number of frames in the list; with
    // `stopAfterFirst` it returns 1 as soon as the first frame is added. A null input or a read
    // error ends the scan like the end of the input and sets InputFailed().
    int ScanFrames(std::FILE *input, bool loadData, bool stopAfterFirst);
    // Scans like ScanFrames without keeping the frames: `visit` gets each frame as it is found
    // (its bytes loaded with `loadData`) and returns false to stop. The frame passed is reused
    // for the next one, so memory stays that of one frame whatever the input's size. Returns the
    // frames visited; the First* values and InputFailed() are set as by ScanFrames.
    int VisitFrames(std::FILE *input, bool loadData,
                    const std::function<bool(const CStreamFrame &)> &visit);
    // Scans from the input's current position and decodes every frame as it is found, five
    // frames per feed, appending the 16-bit interleaved PCM to `output`; nothing of the input is
    // kept beyond one group of frames. Progress goes by the input's bytes: floor of the share of
    // [start, `inputEnd`) lying before the frame, 0..99. Returns the PCM bytes written and the
    // frames decoded in *frames; a failed write stops it and sets OutputFailed().
    int64_t DecodeStream(std::FILE *input, int64_t inputEnd, std::FILE *output, int *frames);
    // Decodes the loaded bytes of all frames in order, five frames per feed, and appends the
    // 16-bit interleaved PCM to `output`. Returns the PCM bytes written; a failed write stops it
    // and sets OutputFailed().
    int64_t DecodeAll(std::FILE *output);
    // Writes the loaded bytes of every frame in order; returns the number of frames. A failed
    // write stops it and sets OutputFailed().
    int WriteAll(std::FILE *output);

    int Count() const { return static_cast<int>(m_frames.size()); }
    const CStreamFrame *Frame(int i) const; // none when out of range
    // Values of frame 0; -1 when no frame was found.
    int FirstBitrate() const;
    int FirstSampleRate() const;
    int FirstChannels() const;

    bool InputFailed() const { return m_inputFailed; }
    bool OutputFailed() const { return m_outputFailed; }

signals:
    // One per frame added by ScanFrames. The frame stays owned by the stream.
    void FrameFound(const CStreamFrame *frame);
    // Before frames are decoded or written: floor(i * 100 / n) for frame i of n, so 0..99.
    // Only sent when the value changes, so a long file costs at most 100 reports.
    void Progress(int percent);

private:
    class Reader;
    struct Pcm;
    template <typename Visit>
    int Scan(std::FILE *input, bool loadData, Visit &&visit);
    bool FeedAndDrain(Pcm &pcm, std::FILE *output);
    void ReportProgress(int i, int n, int &last);

    std::unique_ptr<CMp3Decoder> m_decoder;
    std::vector<std::unique_ptr<CStreamFrame>> m_frames;
    // Values of the first frame this object found (kept apart from the list, which the
    // visiting scans do not fill).
    int m_firstBitrate = -1;
    int m_firstSampleRate = -1;
    int m_firstChannels = -1;
    bool m_inputFailed = false;
    bool m_outputFailed = false;
};
