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

} // namespace BatchTexts
