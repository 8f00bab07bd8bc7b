// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes one output file made of frames copied byte for byte, from the open file's index or from
// any file by offset, plus extra bytes (a tag). Frames that lie back to back in their source are
// gathered into one range and copied together, inside the kernel where it can (copy_file_range),
// else through one buffer with positioned reads. The output is written through COutputFile: it
// takes its name only once closed complete, so a piece that failed or was cancelled never
// carries it and a file that had the name stays as it was; an output without audio is never
// written. It owns the output file while it is open; it does not own the CMp3File or any
// source descriptor.

#include "COutputFile.h"

#include <QString>

#include <cstdint>
#include <vector>

class CMp3File;

class CFrameCopier final {
public:
    explicit CFrameCopier(CMp3File *file = nullptr);
    ~CFrameCopier(); // an output not closed complete is removed (without reporting)
    CFrameCopier(const CFrameCopier &) = delete;
    CFrameCopier &operator=(const CFrameCopier &) = delete;

    // Starts the output `path` (an existing file keeps its content until the output is closed
    // complete). False, with Error() set, when it cannot be: a named pipe, folder or device
    // with that name, a file that may not be written, a folder that refuses the file.
    bool Create(const QString &path);
    // Appends frame i as the source holds it: nothing when the index does not hold i, only the
    // bytes present for a frame cut short by the end of the file. Returns the bytes appended.
    int AppendFrame(int i);
    // Appends frames first, first + 1, ... before `end` as AppendFrame would, run by run of
    // frames that lie back to back, until at least `maxBytes` are gathered; returns the frame
    // after the last one appended (`end` when all were).
    int AppendFrames(int first, int end, int64_t maxBytes);
    // Appends `size` bytes of the file open as `fd` from `offset` (the caller clamps them to the
    // file's end). The bytes are copied by Flush() or a later append at the latest.
    void AppendRange(int fd, int64_t offset, int64_t size);
    void AppendBytes(const uint8_t *data, int size);
    // Writes what is gathered; call it before a source descriptor is closed.
    void Flush();
    // Writes what is gathered, closes and gives the output its name. False, with Error() set,
    // when any read or write of this file failed, or when no frame bytes were appended (nothing
    // is written then). A failed output stays unnamed until RemoveOutput(), or is given its
    // name all the same with `keepIncomplete` (unless it holds no frame bytes).
    bool Close(bool keepIncomplete = false);
    // Drops what is still gathered and removes the unnamed output: for a piece that failed or
    // was cancelled. True when a file was removed.
    bool RemoveOutput();

    bool Failed() const { return !m_error.isEmpty(); }
    const QString &Error() const { return m_error; }

private:
    bool CopyInKernel(int64_t &offset, int64_t end);
    void CopyThroughBuffer(int64_t offset, int64_t end);
    void WriteAll(const uint8_t *data, int64_t size);
    void Fail(const QString &error);

    CMp3File *m_file;
    COutputFile m_output;
    int m_out = -1; // the output's descriptor while bytes may be written
    int64_t m_sourceBytes = 0; // frame bytes appended to the output
    int m_pendingFd = -1;
    QString m_error;
    int64_t m_pendingStart = 0; // source range gathered but not yet written
    int64_t m_pendingEnd = 0;
    bool m_kernelCopy = true;
    std::vector<uint8_t> m_buffer;
};
