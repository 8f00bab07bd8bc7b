// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tag policy of saved pieces (the ID3SaveType setting): 0 each piece gets the tag typed for
// it, 1 a copy of the source's ID3v1 tag, 2 (and any other value) no tag. It decides which
// bytes follow a piece's frames; it writes nothing and reads no file itself.

#include <QByteArray>
#include <cstdint>
#include <functional>

class ID3SaveType final {
public:
    enum Mode { PerSegment = 0, SourceCopy = 1, NoTag = 2 };

    explicit ID3SaveType(int value) : m_value(value) {}
    int Value() const { return m_value; }
    // The wizard's tag page exists only when each piece gets its own tag.
    bool ShowsTagPage() const { return m_value == PerSegment; }

    // The bytes to append after a piece's last frame. `segmentTag` is the piece's 128-byte tag
    // image (its bytes 0-2 are forced to "TAG"; its genre byte 0, what images built before held
    // for no genre, is written as 255, none). `sourceTag` is asked only in mode 1: it fills
    // 128 bytes with the source's serialised ID3v1 tag and returns false when there is none.
    QByteArray BytesAfterSegment(const uint8_t segmentTag[128],
                                 const std::function<bool(uint8_t out[128])> &sourceTag) const;

private:
    int m_value;
};
