#pragma once
// One MPEG audio frame header: its four header bytes decoded into fields, its place in the file
// and the values derived from them. As the scan cursor of a CMp3File it walks the file header by
// header; as an index entry it is the copy of one found frame and knows its waveform level.
// It does not own the file it lies in.

#include <cstdint>
#include <memory>

class CMp3Decoder;
class CMp3File;

class CMp3Frame final {
public:
    // The longest frame an accepted header describes (Layer I at 256 kbit/s and 8 kHz, padded;
    // Layer III reaches 1441 bytes). ReadBytes never delivers more.
    static constexpr int kMaxLength = 1540;

    explicit CMp3Frame(CMp3File *owner);
    ~CMp3Frame();
    CMp3Frame(const CMp3Frame &) = delete;
    CMp3Frame &operator=(const CMp3Frame &) = delete;

    // Derived values (0 where the tables mark the combination invalid).
    int Bitrate() const;    // bit/s
    int SampleRate() const; // Hz
    int Channels() const;   // 1 or 2
    // Frame length in bytes; recompute=true computes (first-length rule) and stores it.
    int Length(bool recompute);
    int MsPerFrame(); // computed on first call, then kept

    void CopyFrom(const CMp3Frame &other);

    // Cursor operations (read the owner's file through a buffer of their own).
    void SeekToStart();
    void SeekTo(int64_t offset); // the next FindHeader searches from `offset`
    // Searches byte by byte from the read position for the next acceptable header; false at the
    // end of the file, on a read error, or when the file ends inside a header.
    bool FindHeader();
    // Moves behind this frame and searches from there. A frame of length 0 (sample-rate index 3
    // before any first length) moves the search one byte on, so the scan always advances.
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
    int Level();
    bool HasLevel() const { return m_level >= 0; }
    void SetLevel(int level) { m_level = level; }

    CMp3File *Owner() const { return m_owner; }
    int Index() const { return m_index; } // place in the owner's index; -1 for the cursor
    int64_t ReadPosition() const { return m_readPos; }
    int64_t FrameStart() const { return m_frameStart; }
    int StoredLength() const { return m_length; }

    int Version() const { return m_version; }
    int Layer() const { return m_layer; }
    int Protection() const { return m_protection; }
    int BitrateIndex() const { return m_bitrateIndex; }
    int SampleRateIndex() const { return m_sampleRateIndex; }
    int Padding() const { return m_padding; }
    int Private() const { return m_private; }
    int ChannelMode() const { return m_channelMode; }
    int ModeExtension() const { return m_modeExtension; }
    int Copyright() const { return m_copyright; }
    int Original() const { return m_original; }
    int Emphasis() const { return m_emphasis; }

    // Sets the twelve header fields from four header bytes (no acceptance test); for tests and
    // for readers that share the header rules.
    void SetHeader(const uint8_t bytes[4]);

private:
    struct ScanBuffer;
    friend class CMp3File;
    bool ByteAt(int64_t pos, uint8_t &byte);
    int64_t NextFF(int64_t pos);

    CMp3File *m_owner;
    std::unique_ptr<ScanBuffer> m_scan; // cursor only
    int m_index = -1;
    int64_t m_readPos = 0;
    int64_t m_frameStart = 0;
    int m_level = -1;
    int m_length = 0;
    int m_firstLength = 0;
    int m_msPerFrame = 0;
    int m_version = 0;
    int m_layer = 0;
    int m_protection = 0;
    int m_bitrateIndex = 0;
    int m_sampleRateIndex = 0;
    int m_padding = 0;
    int m_private = 0;
    int m_channelMode = 0;
    int m_modeExtension = 0;
    int m_copyright = 0;
    int m_original = 0;
    int m_emphasis = 0;
};
