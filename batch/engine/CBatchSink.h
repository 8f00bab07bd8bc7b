#pragma once
// What an engine operation tells the outside: progress positions and message boxes. The window
// implements it with a progress bar and QMessageBox, the command-line driver by printing; the
// engine never shows anything itself.

#include <string>

enum class BatchIcon { None, Information, Warning, Error };

// One message box: text, caption and icon; `ownerless` marks the boxes that the splitter shows
// without an owner window.
struct CBatchMessage
{
    std::string text;
    std::string caption;
    BatchIcon icon = BatchIcon::None;
    bool ownerless = false;
};

class CBatchSink
{
public:
    virtual ~CBatchSink() = default;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void Report(const CBatchMessage &message) = 0;
};
