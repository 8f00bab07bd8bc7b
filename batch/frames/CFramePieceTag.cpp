// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFramePieceTag.h"

#include "CId3v2Builder.h"
#include "CSourceTags.h"

// Reads the source's tags once. The tag counts as present when it has texts, or when it has an
// ID3v2 tag with no texts at all, so that tag's cover and other frames still reach every output.
CFramePieceTag CFramePieceTag::Of(const std::string &path)
{
    const CSourceTags source = CSourceTags::Read(path);
    CFramePieceTag tag;
    tag.m_texts = source.Texts();
    tag.m_sourceTag = source.Id3v2Bytes();
    tag.m_any = !tag.m_texts.IsEmpty() || source.HasId3v2();
    return tag;
}

std::vector<uint8_t> CFramePieceTag::For(int n, int count, Level level) const
{
    if (!m_any || level == Level::None)
        return {};
    TagTexts texts = m_texts;
    // A part number of 0 or below clears both the track number and the count, so a merge gets no
    // "n/N"; For(2, 5) gives track 2 of 5.
    texts.track = n > 0 ? n : 0;
    texts.trackCount = n > 0 ? count : 0;
    // TextsOnly and Whole differ only here: TextsOnly passes an empty source tag, so only the
    // texts are rendered and the source's other frames are left out.
    const QByteArray bytes = CId3v2Builder::Render(
        texts, level == Level::Whole ? m_sourceTag : QByteArray(), Id3v2Options{});
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
