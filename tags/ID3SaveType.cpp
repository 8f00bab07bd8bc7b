// SPDX-License-Identifier: GPL-3.0-or-later
#include "ID3SaveType.h"

#include "Id3v1Record.h"

// Mode 0 returns the piece's image with its marker; mode 1 returns the callback's record, or
// nothing when it has none; any other mode, or a missing callback in mode 1, returns nothing.
QByteArray ID3SaveType::BytesAfterSegment(
    const uint8_t segmentTag[128], const std::function<bool(uint8_t out[128])> &sourceTag) const
{
    if (m_value == PerSegment) {
        // The image is copied, so the caller's bytes are not changed.
        Id3v1Record record(segmentTag);
        record.SetMarker();
        // A piece's own tag carries no genre; images made before kNoGenre hold 0 ("Blues").
        if (record.Genre() == 0)
            record.Data()[Id3v1Record::kGenreOffset] = Id3v1Record::kNoGenre;
        return QByteArray(reinterpret_cast<const char *>(record.Data()), Id3v1Record::kSize);
    }
    if (m_value == SourceCopy && sourceTag) {
        uint8_t out[Id3v1Record::kSize] = {};
        if (sourceTag(out))
            return QByteArray(reinterpret_cast<const char *>(out), Id3v1Record::kSize);
    }
    return {};
}
