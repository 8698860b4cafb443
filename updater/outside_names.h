#pragma once
// Everything of Kestrow that is seen from outside, in its exact form: the files it reads and
// writes, the programs it stops and starts, its window class, caption, texts, control and
// timer ids. Everything else in the code may be renamed; these may not.
#include <array>
#include <cstdint>
#include <string_view>

namespace updater {

// Files and programs, relative to the program folder.
inline constexpr std::u16string_view kStagingFolder = u"NetUpdate\\";
inline constexpr std::u16string_view kIndexFile = u"NetUpdate\\NowUpdateFile.Txt";
inline constexpr std::u16string_view kMainProgram = u"Scrivane.exe";
inline constexpr std::u16string_view kOwnProgram = u"Kestrow.exe";
// Stopped in this order before anything is copied.
inline constexpr std::array<std::u16string_view, 4> kSuitePrograms{u"Scrivane.exe", u"Tolmere.exe", u"Fennick.exe",
                                                                   u"Gravelin.exe"};
// The journal of an update's commit, beside the updater: on the program folder's volume.
inline constexpr std::u16string_view kJournalFile = u"KestrowUpdate.journal";
// The update record, in the user's temporary folder.
inline constexpr std::u16string_view kUpdateRecordFile = u"KestrowUpdateLog.txt";

// The kernel objects held by the one updater that works on a program folder: these prefixes and a
// hash of the folder's key. Global: one update across every session of the machine; Local: held
// by it in its own session too, which tells a later updater whether its window can be brought to
// the front.
inline constexpr std::u16string_view kUpdateLockPrefix = u"Global\\Kestrow.Update.";
inline constexpr std::u16string_view kSessionLockPrefix = u"Local\\Kestrow.Update.";
// Beside the global one, an event set once that updater's window is there.
inline constexpr std::u16string_view kWindowShownSuffix = u".WindowShown";

// The current user's logon entry that an update adds before its commit and removes once the
// folder is whole: a value of this prefix and the hash of the folder's key under the Run key,
// which starts Kestrow.exe with the one argument below at the next logon.
inline constexpr std::u16string_view kLogonEntryKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kLogonEntryPrefix = u"Kestrow.Recovery.";
inline constexpr std::u16string_view kLogonRecoveryArgument = u"/logon-recovery";

// The window.
inline constexpr std::u16string_view kWindowClassName = u"TfrmMain";
inline constexpr std::u16string_view kWindowCaption = u"Quillora Windows客户端更新";
inline constexpr int kClientWidth = 402;
inline constexpr int kClientHeight = 131;
inline constexpr int kHintLabelId = 100;
inline constexpr std::uintptr_t kUpdateTimerId = 1;
inline constexpr std::uint32_t kUpdateTimerIntervalMs = 2000;

// Texts. CR inside a message is a carriage return alone.
inline constexpr std::u16string_view kPreparingText = u"正在准备更新文件...";
inline constexpr std::u16string_view kNoIndexText =
    u"没有发现更新信息交换文件！\r你可以尝试以管理员身份运行主程序之后再升级！";
inline constexpr std::u16string_view kCopyFailedText = u"更新文件失败！\r你可以尝试以管理员身份运行主程序之后再升级！";
inline constexpr std::u16string_view kCompletedText = u"更新完成!";

}  // namespace updater
