// Feeds outside bytes to Tamsor's frame scan (headers, ID3v2 sizes, the search limit) and to the
// time text parser.
#include "CMp3FileInfo.h"
#include "CTimeText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CMp3FileInfo info;
    info.ScanBytes(data, size);
    if (info.HeaderCount() == 0 && info.Duration() != 0)
        __builtin_trap();
    const std::string_view text(reinterpret_cast<const char *>(data), size < 16 ? size : 16);
    (void)CTimeText::ToHundredths(text);
    return 0;
}
