// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPrintSink.h"

#include "BatchTexts.h"
#include "CFileTools.h"
#include "FileAccess.h"

#include <cstdio>

// Builds one line from the message text. Failures other than None and Incomplete get a
// parenthesised detail: the path behind a folder or file label, then the reason, joined by a
// full-width comma when both are present. For example, a file failure on "a.mp3" with a nonzero
// error gives "text (FileLabel a.mp3，ReasonLabel reason)".
void CPrintSink::Report(const CBatchMessage &message)
{
    std::string text = message.text;
    // The window names the file and the reason beside the text; so does this line.
    if (message.failure != BatchFailure::None && message.failure != BatchFailure::Incomplete) {
        std::string detail;
        if (!message.path.empty())
            detail = (message.failure == BatchFailure::Folder ? BatchTexts::FolderLabel : BatchTexts::FileLabel)
                + message.path;
        if (message.error != 0) {
            const std::string reason = message.failure == BatchFailure::Folder
                ? CFileTools::FolderErrorText(message.error)
                : FileAccess::ErrorText(message.error);
            detail += (detail.empty() ? "" : "，") + std::string(BatchTexts::ReasonLabel) + reason;
        }
        if (!detail.empty())
            text += " (" + detail + ")";
    }
    // Newlines become spaces so each message stays exactly one output line.
    for (char &c : text) {
        if (c == '\n')
            c = ' ';
    }
    std::printf("%s: %s\n", message.caption.c_str(), text.c_str());
    // Flushed so a process reading the pipe sees each message as it happens; the message is also
    // kept for Last().
    std::fflush(stdout);
    m_last = message;
}

