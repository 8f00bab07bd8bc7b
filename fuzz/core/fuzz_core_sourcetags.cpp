// SPDX-License-Identifier: GPL-3.0-or-later
// A source's tags read from arbitrary bytes (ID3v2 of any version, APEv2, ID3v1 through TagLib
// and the GBK reader), and a piece's ID3v2 tag rendered over whatever ID3v2 tag was kept: never
// a crash, and a rendered tag always starts with its header and fits its stated size.
#include "CId3v2Builder.h"
#include "CSourceTags.h"
#include "FuzzFile.h"
#include "Id3v2Size.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzFile file(data, size);
    const CSourceTags tags = CSourceTags::Read(file.Path());
    TagTexts texts = tags.Texts();
    texts.track = 2;
    texts.trackCount = 11;
    for (const int version : { 3, 4 }) {
        const QByteArray tag =
            CId3v2Builder::Render(texts, tags.Id3v2Bytes(), Id3v2Options { version, true });
        if (tag.isEmpty())
            continue;
        const auto *bytes = reinterpret_cast<const uint8_t *>(tag.constData());
        if (tag.size() < Id3v2Size::kHeaderSize || Id3v2Size::TagSize(bytes) != tag.size())
            std::abort();
    }
    return 0;
}
