// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the ID3v1 block of arbitrary bytes and checks that serialising gives the block back
// whole, its genre byte included.
#include "CId3v1Tag.h"
#include "CMp3File.h"
#include "FuzzFile.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzFile input(data, size);
    CMp3File file(input.Path());
    CId3v1Tag *tag = file.Id3v1Tag();
    const bool tagged = size >= 128 && std::memcmp(data + size - 128, "TAG", 3) == 0;
    if ((tag != nullptr) != tagged)
        std::abort();
    if (tag) {
        uint8_t out[128];
        if (tag->Serialize(out) != 128 || std::memcmp(out, data + size - 128, 128) != 0)
            std::abort();
    }
    return 0;
}
