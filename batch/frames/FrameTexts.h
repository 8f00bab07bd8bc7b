// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts (UTF-8) of Tamsor's frame-accurate jobs that today's engine has no text for; the
// done texts and captions stay those of BatchTexts.h. Texts with a file name are built by the
// functions here, so every job says the same.

#include <string>

namespace FrameTexts {

inline constexpr const char *NoSource = "没有选择源文件，请先添加要切割的MP3文件!";
inline constexpr const char *NoFiles = "文件列表为空，请先添加MP3文件!";
inline constexpr const char *Cancelled = "操作已取消。";
inline constexpr const char *CaptionNote = "提示";

inline std::string OpenFailed(const std::string &path, const std::string &reason)
{
    return "无法打开文件 " + path + "：" + reason;
}

inline std::string NoFrames(const std::string &path)
{
    return "文件 " + path + " 中没有找到MP3帧，无法按时间切割。";
}

// A file of a batch that could not be split: the batch goes on with the next file.
inline std::string Skipped(const std::string &path, const std::string &reason)
{
    return "已跳过文件 " + path + "：" + reason;
}

// A write failure: the job stops here.
inline std::string Stopped(const std::string &reason) { return reason + "\n操作已停止。"; }

inline std::string PartOverSource(const std::string &part)
{
    return "分割结果 " + part + " 会覆盖源文件或尚待读取的文件";
}

} // namespace FrameTexts
