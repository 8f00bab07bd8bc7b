// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFailedFiles.h"

#include "BatchTexts.h"

void CFailedFiles::Add(const std::string &path, const std::string &reason)
{
    // Paths and reasons are pushed together, so index i of both lists names the same file.
    m_paths.push_back(path);
    m_reasons.push_back(reason);
}

CBatchMessage CFailedFiles::Summary(size_t total) const
{
    std::string text = BatchTexts::SplitIncomplete;
    // Only the first occurrence of the two-character placeholder is replaced. If the placeholder
    // is missing, the text stays as it is.
    const auto fill = [&text](const char *place, size_t value) {
        const size_t at = text.find(place);
        if (at != std::string::npos)
            text.replace(at, 2, std::to_string(value));
    };
    fill("%1", total);
    // %1 becomes the job's file count and %2 the number of failed files.
    fill("%2", m_paths.size());
    for (size_t i = 0; i < m_paths.size(); ++i)
        text += "\n" + m_paths[i] + (m_reasons[i].empty() ? "" : "：" + m_reasons[i]);
    CBatchMessage message { text, BatchTexts::CaptionFailed, BatchIcon::Error, false, BatchFailure::Incomplete };
    message.files = m_paths;
    return message;
}
