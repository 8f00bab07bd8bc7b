// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Renders the ID3v2 tag put in front of a piece, with TagLib: the piece's texts (title, artist,
// album, year, genre, comment, track "n/N") over the frames of the source's own ID3v2 tag. The
// source's cover pictures (APIC) are always kept; its other frames when asked. Frames that
// describe the source's timeline (length, chapters, timed lyrics and events, seek tables) are
// never carried. ID3v2.3 texts are UTF-16, ID3v2.4 texts UTF-8. It returns bytes only.

#include <QByteArray>

#include "TagTexts.h"

struct Id3v2Options final {
    int version = 3;            // 3: ID3v2.3 (UTF-16 text), 4: ID3v2.4 (UTF-8 text), 0: no tag
    bool keepSourceFrames = true; // carry the source tag's other frames too
};

class CId3v2Builder final {
public:
    // The complete tag (header, frames and TagLib's padding), or nothing when the version is 0
    // or there is nothing to write. `sourceTag` is a source's leading ID3v2 tag as stored (may
    // be empty or damaged: its frames are then left out).
    static QByteArray Render(const TagTexts &texts, const QByteArray &sourceTag,
                             const Id3v2Options &options);
};
