// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ID3v2 tag put in front of the outputs of the frame-accurate mode: the source's tags
// (CSourceTags: its ID3v2 tag, else its APEv2 or ID3v1 texts) rendered as an ID3v2.3 tag with
// UTF-16 text by CId3v2Builder, the source's cover and other frames kept, and the track number
// "n/N" for the parts of a split. A source without any tag gives no tag, so its outputs stay as
// they were. The source is read once; each output's tag is rendered on demand.

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

#include "TagTexts.h"

class CFramePieceTag final {
public:
    // How much of the tag a part carries (split by size keeps tags small next to the part).
    enum class Level { Whole, TextsOnly, None };

    // Reads the tags of `path` (a file that cannot be read has none).
    static CFramePieceTag Of(const std::string &path);

    bool Empty() const { return !m_any; }
    // The tag of part `n` of `count` (n = 0: no track number); empty when the source has none.
    std::vector<uint8_t> For(int n = 0, int count = 0, Level level = Level::Whole) const;

private:
    TagTexts m_texts;
    QByteArray m_sourceTag;
    bool m_any = false;
};
