// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One MPEG audio frame header: its four header bytes, its place in the file and the values
// derived from them. As an index entry of a CMp3File it is 32 bytes: offset, owner, header
// word, length and waveform level. As the scan cursor (or a frame made on its own) it also has
// a separately allocated cursor part: the read position, the frame search (CFrameSync) with
// its read-ahead window, and the lengths the cursor keeps. It does not own the file it lies in.

#include <cstdint>
#include <memory>

class CMp3Decoder;
class CMp3File;

class CMp3Frame final {
public:
    // The longest frame an accepted header describes: a free-format frame (by the tables, Layer
    // II reaches 2881 bytes at MPEG-2.5's 8 kHz, Layer I 1540). ReadBytes never delivers more.
    static constexpr int kMaxLength = 8192;

    // A cursor, or a frame of its own (tests, readers that share the header rules).
    explicit CMp3Frame(CMp3File *owner);
    ~CMp3Frame();
    CMp3Frame(const CMp3Frame &) = delete;
    CMp3Frame &operator=(const CMp3Frame &) = delete;
    // Index entries live by value in their file's index, which moves them as it grows.
    CMp3Frame(CMp3Frame &&) noexcept;
    CMp3Frame &operator=(CMp3Frame &&) noexcept;

    // Derived values (0 where the tables mark the combination invalid).
    int Bitrate() const;    // bit/s; for free format the rate its length stands for
    int SampleRate() const; // Hz
    int Channels() const;   // 1 or 2
    // Frame length in bytes; recompute=true computes it and stores it: the frame the search found
    // knows its length (measured for free format); another header takes the tables' length, or
    // the first length where they give none. An index entry's length is fixed when it is added,
    // so asking it never writes.
    int Length(bool recompute);
    int MsPerFrame(); // computed on first call, then kept

    void CopyFrom(const CMp3Frame &other);

    // Cursor operations (read the owner's file through a buffer of their own).
    void SeekToStart();
    void SeekTo(int64_t offset); // the next FindHeader searches from `offset`
    // Searches from the read position for the next frame by the rules of CFrameSync: a header
    // where the frame found last ends continues its stream, any other must start a stream of
    // chained frames. False at the end of the file, on a read error, or when the file ends
    // inside a header.
    bool FindHeader();
    // Moves behind this frame and searches from there. A frame of length 0 (a header set by hand
    // that the tables give no length) moves the search one byte on, so the scan always advances.
    bool Next();
    // Reads this frame's Length(true) bytes at its frame start with a positioned read into
    // `buffer` (which holds at least that many); returns the bytes delivered (fewer when the
    // frame is cut short by the end of the file). Safe from several threads at once.
    int ReadBytes(uint8_t *buffer);

    // Decodes this frame's bytes with `decoder` into `pcm` (CMp3Decoder::kMaxFrameBytes): the
    // bytes are fed up to four times until a feed yields samples. Returns the PCM byte count of
    // the last decoded frame, 0 for a frame without samples, -1 when nothing was decoded.
    int Decode(CMp3Decoder &decoder, uint8_t *pcm);

    // Waveform level: the frame's true peak (0..32768), the largest absolute sample this frame
    // gives in a sequential decode of the index; computed once and kept; 0 when unreadable.
    // Levels may be measured on several threads at once (they store the same value).
    int Level();
    bool HasLevel() const;
    void SetLevel(int level); // a negative level forgets the kept one

    CMp3File *Owner() const { return m_owner; }
    int Index() const; // place in the owner's index; -1 for the cursor
    int64_t ReadPosition() const;
    int64_t FrameStart() const { return m_frameStart; }
    int StoredLength() const { return m_length; }

    // The four header bytes as one big-endian word (0xFFE... for a found header).
    uint32_t HeaderWord() const { return m_header; }
    int Version() const { return int(m_header >> 19) & 3; }
    int Layer() const { return int(m_header >> 17) & 3; }
    int Protection() const { return int(m_header >> 16) & 1; }
    int BitrateIndex() const { return int(m_header >> 12) & 15; }
    int SampleRateIndex() const { return int(m_header >> 10) & 3; }
    int Padding() const { return int(m_header >> 9) & 1; }
    int Private() const { return int(m_header >> 8) & 1; }
    int ChannelMode() const { return int(m_header >> 6) & 3; }
    int ModeExtension() const { return int(m_header >> 4) & 3; }
    int Copyright() const { return int(m_header >> 3) & 1; }
    int Original() const { return int(m_header >> 2) & 1; }
    int Emphasis() const { return int(m_header) & 3; }

    // Sets the twelve header fields from four header bytes (no acceptance test); for tests and
    // for readers that share the header rules.
    void SetHeader(const uint8_t bytes[4]);

    // Length of a frame with header word `header` by the tables (0 when they mark it invalid).
    static int TableLength(uint32_t header);

private:
    struct CursorPart;
    friend class CMp3File;
    // An index entry: no cursor part.
    CMp3Frame(CMp3File *owner, int64_t frameStart, uint32_t header, int length);
    CursorPart &Cursor();

    static constexpr uint16_t kNoLevel = 0xFFFF;

    int64_t m_frameStart = 0;
    CMp3File *m_owner;
    std::unique_ptr<CursorPart> m_cursor; // none for index entries
    uint32_t m_header = 0;
    uint16_t m_length = 0;
    mutable uint16_t m_level = kNoLevel; // read and written through atomic_ref
};
