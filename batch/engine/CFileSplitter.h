#pragma once
// Splits one file into numbered parts ("1__name.mp3", "2__name.mp3", ...) of a fixed byte size,
// rounded up to whole 4096-byte blocks; the last part holds the rest and is empty when the size
// divides the file. One splitter per split page; it keeps the fields of the last split only.

#include <cstdint>
#include <string>
#include <vector>

class CBatchSink;

class CFileSplitter final
{
public:
    static constexpr uint64_t kBlock = 4096;

    // Splits `sourcePath` into `outputFolder`. `stillToRead` lists files that later work of the
    // same batch reads: a part that would replace one of them (or the source) stops this file
    // before anything is written. Failures are reported as ownerless boxes; true when done.
    bool Split(const std::string &outputFolder, const std::string &sourcePath, uint64_t partSize,
               CBatchSink &sink, const std::vector<std::string> &stillToRead = {});

    // "n__name" in the folder (which ends with a separator).
    static std::string PartPath(const std::string &folder, const std::string &sourcePath, uint64_t n);
    // Bytes in every part but the last.
    static uint64_t FullPartBytes(uint64_t partSize);

    const std::string &SourcePath() const { return m_sourcePath; }
    const std::string &OutputFolder() const { return m_outputFolder; }
    uint64_t PartSize() const { return m_partSize; }
    // True when the last split ended in a way that must end the batch: a read or write error
    // (the message says the operation stopped) or a stop request.
    bool StopsBatch() const { return m_stopsBatch; }

private:
    std::string m_sourcePath;
    std::string m_outputFolder;
    uint64_t m_partSize = 0;
    bool m_stopsBatch = false;
};
