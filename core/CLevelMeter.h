// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measures waveform levels of a CMp3File's frames: the largest absolute sample that a frame
// gives in a sequential decode of the whole index. A frame's output depends on the bit
// reservoir and the synthesis history of the frames before it, so the meter rebuilds exactly
// that state before decoding it (see Measure). It uses, but does not own, the file and the
// decoder; one meter per thread.

#include <cstdint>
#include <functional>
#include <vector>

class CMp3Decoder;
class CMp3File;

class CLevelMeter final {
public:
    CLevelMeter(const CMp3File &file, CMp3Decoder &decoder);

    // Level of frame `index` (0..32768); 0 when it cannot be read or decodes to nothing.
    int Measure(int index);
    // Levels of the frames listed (ascending), handed to `store`. Frames close behind the
    // previous one continue on its decoder state. `before(index)` runs before each frame;
    // returning false stops.
    void MeasureList(const int *indices, int count, const std::function<void(int, int)> &store,
                     const std::function<bool(int)> &before = {});

    // First frame to decode after a reset so that frame `index` comes out as in a sequential
    // decode: its history frames and, before them, enough main data for their bit reservoir.
    int PrimeStart(int index) const;

private:
    int MeasureNext(int index);
    bool Load(int first, int last);
    const uint8_t *BytesOf(int i) const;
    bool BuildCarrier(int history, int first);
    int DecodeRun(int from, int index);

    const CMp3File &m_file;
    CMp3Decoder &m_decoder;
    bool m_clean = false;  // the decoder holds no partial input (last feed decoded a frame)
    int m_exactUpTo = -1;  // last frame decoded with exact state, -1 = none
    int m_loadedFirst = 0; // frames m_loadedFirst..m_loadedLast are in m_bytes
    int m_loadedLast = -1;
    std::vector<uint8_t> m_bytes;
    std::vector<size_t> m_offsets; // where each loaded frame starts in m_bytes
    std::vector<uint8_t> m_carrier;
    std::vector<uint8_t> m_pcm;
};
