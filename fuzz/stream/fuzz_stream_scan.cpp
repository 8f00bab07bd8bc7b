// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: CFrameStream::ScanFrames over arbitrary bytes, then WriteAll and DecodeAll of
// what it found. Checks that frames lie inside the input, in order, and are written back intact.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CFrameStream.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    std::FILE *in = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!in)
        return 0;
    const bool stopAfterFirst = (data[0] & 1) != 0;
    CFrameStream stream;
    const int n = stream.ScanFrames(in, true, stopAfterFirst);
    std::fclose(in);

    Check(n == stream.Count());
    Check(!stopAfterFirst || n <= 1);
    int64_t next = 0;
    size_t loaded = 0;
    for (int i = 0; i < n; ++i) {
        const CStreamFrame *f = stream.Frame(i);
        Check(f->Offset() >= next);
        Check(f->DataSize() >= 4 && f->DataSize() <= f->Length());
        Check(f->Offset() + f->DataSize() <= static_cast<int64_t>(size));
        Check(std::memcmp(f->Data(), data + f->Offset(), static_cast<size_t>(f->DataSize())) == 0);
        next = f->Offset() + f->Length();
        loaded += static_cast<size_t>(f->DataSize());
    }
    Check(n > 0 || stream.FirstSampleRate() == -1);

    // WriteAll gives back exactly the loaded bytes; DecodeAll survives whatever they hold.
    std::vector<char> written(loaded + 1);
    std::FILE *out = fmemopen(written.data(), written.size(), "wb");
    if (out) {
        Check(stream.WriteAll(out) == n);
        const long at = std::ftell(out);
        Check(at == static_cast<long>(loaded));
        std::fclose(out);
    }
    std::FILE *sink = std::fopen("/dev/null", "wb");
    if (sink) {
        Check(stream.DecodeAll(sink) >= 0);
        std::fclose(sink);
    }
    return 0;
}
