// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Splits one file into numbered parts ("1__name.mp3", "2__name.mp3", ...) of a fixed byte size,
// rounded up to whole 4096-byte blocks; the last part holds the rest. A part is only made for
// bytes that are there (no empty last part), and a file without a single MP3 frame is refused,
// so no part without audio is written. One splitter per split page; it keeps the fields and the
// outcome of the last split only.

#include "CBatchSink.h"

#include <cstdint>
#include <string>
#include <vector>

class CFileSplitter final
{
public:
    static constexpr uint64_t kBlock = 4096;

    // Splits `sourcePath` into `outputFolder` (made when missing). `stillToRead` lists files that
    // later work of the same batch reads: a part that would replace one of them (or the source)
    // stops this file before anything is written. `partName` is the name behind "n__" (see
    // CPartNames); empty for the source's own file name. Failures of this file are reported as
    // ownerless boxes; true when done.
    bool Split(const std::string &outputFolder, const std::string &sourcePath, uint64_t partSize,
               CBatchSink &sink, const std::vector<std::string> &stillToRead = {},
               const std::string &partName = {});

    // "n__name" in the folder (which ends with a separator); `name` is a part name or a path,
    // whose file name is then taken.
    static std::string PartPath(const std::string &folder, const std::string &name, uint64_t n);
    // Bytes in every part but the last.
    static uint64_t FullPartBytes(uint64_t partSize);
    // The parts a file of `size` bytes gives: one at least, never an empty one after full ones.
    static uint64_t PartCount(uint64_t size, uint64_t partSize);

    const std::string &SourcePath() const { return m_sourcePath; }
    const std::string &OutputFolder() const { return m_outputFolder; }
    uint64_t PartSize() const { return m_partSize; }
    // True when the last split ended in a way that must end the batch: a read or write error,
    // an output folder that takes no files (the message says the operation stopped) or a stop
    // request.
    bool StopsBatch() const { return m_stopsBatch; }
    // Why the last split failed (for the job's closing report); empty after a success.
    const std::string &FailureReason() const { return m_failure; }
    // The parts the last split finished, in order.
    const std::vector<std::string> &Written() const { return m_written; }

private:
    // Reports a failure of this file (ownerless box) and keeps its reason; false.
    bool Fail(CBatchSink &sink, const std::string &text, BatchIcon icon, BatchFailure failure,
              const std::string &path, int error, const std::string &reason);
    // A part could not be created: the file fails, or the batch stops when the folder takes no
    // files at all.
    bool PartNotCreated(CBatchSink &sink, const std::string &folder, const std::string &partPath,
                        int error);

    std::string m_sourcePath;
    std::string m_outputFolder;
    uint64_t m_partSize = 0;
    bool m_stopsBatch = false;
    std::string m_failure;
    std::vector<std::string> m_written;
};
