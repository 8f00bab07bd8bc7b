// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One input of the exact writers seen through its frame table: whether it can be cut exactly
// (Layer III, fixed rate and version, no free format), its header frame, its gapless model
// (frames before the audio h, skipped samples z, total samples T) and reads of single frames,
// their side info and reservoir bytes. The table is copied from an open CMp3File's index (whose
// descriptor it borrows), or built by a light walk over a file it opens and owns (joins).

#include "CLameHeader.h"

#include <cstdint>
#include <string>
#include <vector>

class CMp3File;
class CSideInfo;

class CExactSource final {
public:
    // Decoders start a frame without its overlap state; this many samples of lead before the
    // first kept sample make the kept samples equal to a continuous decode (576 + 529).
    static constexpr int kLeadSamples = 1105;
    static constexpr int kDecoderDelay = 529;

    explicit CExactSource(const CMp3File &file);
    // Opens `path` (FileAccess) and walks its frames header to header, behind leading ID3v2
    // tags, with the index's acceptance rules. OpenError() != 0 when it cannot be opened.
    explicit CExactSource(const std::string &path);
    ~CExactSource();
    CExactSource(const CExactSource &) = delete;
    CExactSource &operator=(const CExactSource &) = delete;

    const std::string &Name() const { return m_name; }
    int Fd() const { return m_fd; }
    int OpenError() const { return m_openError; }
    int64_t FileSize() const { return m_fileSize; }
    // Positioned read; returns the bytes delivered.
    int ReadAt(int64_t offset, uint8_t *buffer, int size) const;
    // Every frame found (the header frame too): place and length as the index has them.
    int Count() const { return static_cast<int>(m_entries.size()); }
    int64_t EntryOffset(int i) const { return m_entries[static_cast<size_t>(i)].offset; }
    int EntryLength(int i) const { return m_entries[static_cast<size_t>(i)].length; }
    int EntryBitrateIndex(int i) const { return m_entries[static_cast<size_t>(i)].bitrateIndex; }
    // The walk also takes each frame's CRC-16/ARC (over its bytes inside the file), so that a
    // writer can copy frames inside the kernel and still know the music CRC.
    bool HasEntryCrcs() const { return !m_crcs.empty() && m_crcs.size() == m_entries.size(); }
    uint16_t EntryCrc(int i) const { return m_crcs[static_cast<size_t>(i)]; }
    // The entry that starts at `offset`; -1 when none does.
    int EntryAt(int64_t offset) const;

    // Empty when exact pieces can be made; else the note (Chinese) that says why not.
    const std::string &FallbackNote() const { return m_fallback; }
    bool Eligible() const { return m_fallback.empty(); }

    int HeaderFrames() const { return m_headerFrames; } // h: 1 when index frame 0 is a header
    int AudioFrames() const { return m_audioFrames; }   // whole frames after the header
    int SamplesPerFrame() const { return m_spf; }
    const CLameHeader *Tag() const { return m_headerFrames ? &m_tag : nullptr; }
    bool HasGapless() const { return m_headerFrames && m_tag.HasGapless() && !m_tag.IsVbri(); }
    // Encoder delay and padding in the header's sense; a source without them is decoded raw,
    // which is delay -529 and padding 529.
    int Delay() const { return HasGapless() ? m_tag.Delay() : -kDecoderDelay; }
    int Padding() const { return HasGapless() ? m_tag.Padding() : kDecoderDelay; }
    int64_t Skip() const { return Delay() + kDecoderDelay; } // z
    int64_t TotalSamples() const { return m_total; }         // T, of the gapless decode
    // Every audio frame has the same bit rate; CbrBitrateIndex() is then that rate's index.
    bool IsCbr() const { return m_cbr; }
    int CbrBitrateIndex() const { return m_cbrIndex; }
    const uint8_t *FirstAudioHeader() const { return m_firstHeader; }
    int Version() const { return (m_firstHeader[1] >> 3) & 3; }
    int SampleRateIndex() const { return (m_firstHeader[2] >> 2) & 3; }
    int Channels() const { return (m_firstHeader[3] >> 6) == 3 ? 1 : 2; }

    // Audio frame a (0-based after the header frame): place and length in the file.
    int64_t FrameOffset(int a) const;
    int FrameLength(int a) const;
    // Reads audio frame a whole; false on a short read.
    bool ReadFrame(int a, std::vector<uint8_t> &bytes) const;
    bool ReadSideInfo(int a, CSideInfo &info) const;
    // The `count` bytes that end the data areas before audio frame a (the bytes its
    // main_data_begin points at); zeros where the stream has none.
    std::vector<uint8_t> ReservoirBefore(int a, int count) const;
    // Bytes by which audio frame a's main data begins before the stream's first data byte: a
    // stream that starts inside the bit reservoir (cut from a longer one) reaches back into
    // bytes never sent with its first frames, which decoders play as silence. 0 for others.
    int NeverSentBytes(int a) const;

private:
    struct Entry {
        int64_t offset;
        int32_t length;
        uint8_t version, layer, bitrateIndex, rateIndex;
    };
    void Walk();
    void Model();

    std::string m_name;
    int m_fd = -1;
    bool m_ownsFd = false;
    int m_openError = 0;
    int64_t m_fileSize = 0;
    std::vector<Entry> m_entries;
    std::vector<uint16_t> m_crcs;
    std::vector<int> m_neverSent; // NeverSentBytes of the first frames
    std::string m_fallback;
    int m_headerFrames = 0;
    int m_audioFrames = 0;
    int m_spf = 0;
    int64_t m_total = 0;
    bool m_cbr = false;
    int m_cbrIndex = 0;
    uint8_t m_firstHeader[4] = {0, 0, 0, 0};
    CLameHeader m_tag;
};
