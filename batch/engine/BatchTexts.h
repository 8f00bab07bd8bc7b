// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed texts and captions of Tamsor's message boxes (UTF-8), shared by the engine, the
// window and the command-line driver so that all of them say exactly the same.

namespace BatchTexts {

// Captions
inline constexpr const char *CaptionError = "错误";
inline constexpr const char *CaptionDone = "完成";
inline constexpr const char *CaptionFailed = "失败";
inline constexpr const char *ProgramName = "Tamsor";

// Cut range and the split pages
inline constexpr const char *OutputFolderEmpty = "输出文件路径为空，请输入路径名!";
inline constexpr const char *SourceReadError = "读取源文件出错";
inline constexpr const char *CutTargetError = "出错:可能目标文件已存在或文件打开错误";
inline constexpr const char *CutDone = "切割操作已完成";
inline constexpr const char *SplitSourceError = "源文件出错";
inline constexpr const char *SplitTargetError = "目标文件出错";
inline constexpr const char *SplitSizeZero = "分割的每份文件大小不能为0MB!";
inline constexpr const char *SplitTimeZero = "分割的每份文件长度不能为0秒";

// Merge
inline constexpr const char *MergeFolderEmpty = "输出路径不能为空!";
inline constexpr const char *MergeTargetError = "输出目录下目标文件已存在或目标文件创建失败!";
inline constexpr const char *MergeSourceError = "源文件打开出错!";
inline constexpr const char *MergeDone = "合并操作全部完成";

// Lists
inline constexpr const char *NoRowSelected = "没有行被选定!";
inline constexpr const char *AlreadyFirstRow = "已经位于第一行!";
inline constexpr const char *AlreadyLastRow = "已经位于最末行!";

// Refusals that keep the user's files and the arithmetic safe
inline constexpr const char *CutNoDuration
    = "无法测出源文件的播放时长(没有找到MP3帧)，不能按时间切割!";
inline constexpr const char *SplitNoReferenceDuration
    = "无法测出参考文件(最后添加的文件)的播放时长，不能按时间切割!";
inline constexpr const char *CutOverSource
    = "输出文件就是源文件本身，切割会毁掉源文件，请另选输出文件夹!";
inline constexpr const char *MergeOverSource
    = "输出文件 merge.mp3 是要合并的源文件之一，合并会毁掉它，请另选输出文件夹!";
// Followed by the source's path and the path of the file that would be replaced.
inline constexpr const char *SplitOverSource
    = "分割文件会覆盖尚待读取的源文件，已跳过此文件:";
inline constexpr const char *WriteError = "写入目标文件出错(磁盘可能已满)，操作已停止!";
inline constexpr const char *ReadError = "读取源文件出错，操作已停止!";

// What the window says where the texts above would name no file or say the wrong thing.
inline constexpr const char *ListEmpty = "列表中没有文件，请先添加要处理的MP3文件!";
inline constexpr const char *NoSourceChosen = "还没有选择源文件，请先点“浏览”选择要切割的MP3文件!";
inline constexpr const char *SourceOpenFailed = "无法打开源文件";
inline constexpr const char *TargetCreateFailed = "无法创建目标文件";
inline constexpr const char *FileLabel = "文件: ";
inline constexpr const char *ReasonLabel = "原因: ";
inline constexpr const char *SkippedFile = "已跳过此文件，其余文件照常处理。";
inline constexpr const char *FreeFormatRefused
    = "这是自由格式(free format)的MP3文件，无法测出它的播放时长，不能按时间切割:";
inline constexpr const char *Cancelled = "操作已取消，未写完的输出文件已删除。";
inline constexpr const char *CaptionCancelled = "已取消";
inline constexpr const char *FolderNotCreated = "无法创建输出文件夹";
inline constexpr const char *FolderNotWritable = "无法在输出文件夹中创建文件，操作已停止!";
inline constexpr const char *FolderLabel = "文件夹: ";
inline constexpr const char *FolderBlockedByFile = "路径上已有同名的文件，不是文件夹";

// Nothing without audio is written: these say why a file or a range gave no output.
inline constexpr const char *SourceNoAudio = "源文件中没有找到MP3帧(空文件或不是MP3文件)，没有写出文件";
inline constexpr const char *RangeNoAudio
    = "所选时间段内没有MP3帧(长度为0，或开始时间已到文件末尾)，没有写出文件!";
inline constexpr const char *MergeNoAudio = "要合并的文件中没有找到MP3帧(空文件或不是MP3文件)，没有写出文件!";
// The source got shorter while it was read: the unfinished output is removed.
inline constexpr const char *SourceShrank = "读取源文件出错：源文件比预期的短，未写完的输出文件已删除";
// The end of a job in which some files failed; followed by each file and its reason.
inline constexpr const char *SplitIncomplete = "切割未全部完成：%1 个文件中有 %2 个失败:";
inline constexpr const char *MoreFailures = "……(另有 %1 个失败的文件未列出)";

// Finishing: the done report, the replace question and the exit question.
inline constexpr const char *FilesWritten = "共写出 %1 个文件，保存在文件夹:";
inline constexpr const char *OpenFolder = "打开文件夹";
inline constexpr const char *OpenFolderFailed = "无法打开文件夹:";
inline constexpr const char *CaptionReplace = "文件已存在";
inline constexpr const char *ReplaceQuestion = "目标文件已存在，要替换它吗?";
inline constexpr const char *ReplaceMore = "(此项共有 %1 个已存在的文件)";
inline constexpr const char *Replace = "替换";
inline constexpr const char *Skip = "跳过";
inline constexpr const char *ReplaceAll = "全部替换";
inline constexpr const char *ExitQuestion = "列表中还有文件，确定要退出 Tamsor 吗?";
inline constexpr const char *CancelJob = "取消";
inline constexpr const char *FileOfFiles = "第 %1/%2 个文件  %3%";

// Time entry on the cut page.
inline constexpr const char *TimeInvalid = "时间格式不对，请输入 时:分:秒.百分秒、分:秒 或 秒数:";
inline constexpr const char *StartNotBeforeEnd = "开始时间必须早于结束时间!";
inline constexpr const char *StartBeyondLength = "开始时间超出了源文件的长度。文件长度为 %1:";
inline constexpr const char *SourceLength = "长度: %1";

// Options of the main dialog.
inline constexpr const char *Options = "选项";
inline constexpr const char *OptionAskReplace = "替换已有文件前询问";
inline constexpr const char *OptionRememberFolders = "记住输出文件夹";
inline constexpr const char *OptionReportDetails = "完成时报告写出的文件和文件夹";

} // namespace BatchTexts
