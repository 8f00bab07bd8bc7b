// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an engine operation tells the outside: progress positions and message boxes. The window
// implements it with a progress bar and QMessageBox, the command-line driver by printing; the
// engine never shows anything itself. The optional calls let a window count written files, show
// progress within a file, clean up unfinished outputs and stop a long operation.

#include <cstdint>
#include <string>
#include <vector>

enum class BatchIcon { None, Information, Warning, Error };

// What kind of file failure a message reports, so that a window can name the file and the
// reason in its own words; None for every other message. Folder: the output folder cannot be
// made or take files (path is the folder; the job stops). NoAudio: a source, or the range asked
// for, holds no MP3 frame, so nothing is written. Incomplete: the report that ends a job in
// which some files failed (files lists them).
enum class BatchFailure { None, SourceOpen, TargetCreate, Read, Write, Folder, NoAudio, Incomplete };

// One message box: text, caption and icon; `ownerless` marks the boxes that the splitter shows
// without an owner window.
struct CBatchMessage
{
    std::string text;
    std::string caption;
    BatchIcon icon = BatchIcon::None;
    bool ownerless = false;
    BatchFailure failure = BatchFailure::None;
    std::string path {};   // the file a failure concerns
    int error = 0;      // errno of a failure, 0 when unknown
    std::vector<std::string> files {}; // Incomplete: the files that failed, in list order
};

class CBatchSink
{
public:
    virtual ~CBatchSink() = default;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void Report(const CBatchMessage &message) = 0;

    // An output file is complete.
    virtual void FileWritten(const std::string &path) { (void)path; }
    // Bytes of the current file done so far out of its total, between copy blocks.
    virtual void FileProgress(uint64_t done, uint64_t total) { (void)done, (void)total; }
    // Polled between copy blocks: true stops the operation without a message.
    virtual bool StopRequested() { return false; }
};
