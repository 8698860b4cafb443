#pragma once
// Everything of Gravelin that is seen from outside, in its exact form: the files it reads and
// writes, its window class names, captions, texts, control and command ids, the timer id, the
// print button's tag, the names it shares with other Gravelins and the picture job's title.
// Other programs find the tool by them; everything else in the code may be renamed, these may
// not. Constants only, so that every layer of the program may include it, the cores too.
#include <string_view>

namespace batch_print {

// The hand-off files in the user's temporary folder: a plain pair and a page pair.
inline constexpr std::u16string_view kPlainSettingsFile = u"GravelinPara.Dat";
inline constexpr std::u16string_view kPlainListFile = u"GravelinData.Dat";
inline constexpr std::u16string_view kPageSettingsFile = u"GravelinParaSP.Dat";
inline constexpr std::u16string_view kPageListFile = u"GravelinDataSP.Dat";
// The run record, in the user's temporary folder.
inline constexpr std::u16string_view kRunRecordFile = u"GravelinPrintLog.txt";

}  // namespace batch_print

namespace batch_print::ui {

inline constexpr wchar_t kMainWindowClass[] = L"TfrmMain";
inline constexpr wchar_t kMainWindowCaption[] = L"连续打印";
inline constexpr wchar_t kCopiesDialogClass[] = L"TfrmInputAFloat";

inline constexpr wchar_t kCloseLabelText[] = L" < ";
// What a screen reader calls the close label (which keeps its text) and the print list.
inline constexpr wchar_t kCloseLabelName[] = L"关闭";
inline constexpr wchar_t kPrintListName[] = L"打印列表";
// The close label's default action, as a screen reader names it: a push button's.
inline constexpr wchar_t kCloseLabelActionName[] = L"按下";
inline constexpr wchar_t kTitleText[] = L"Quillora在线-文书批量打印";
inline constexpr wchar_t kPrintButtonText[] = L"连续打印";
inline constexpr wchar_t kStopPrintButtonText[] = L"停止打印";
// The notification icon's menu during an automatic run: the stop (as the button's) and the list.
inline constexpr wchar_t kShowPrintListText[] = L"显示打印列表";
// Its menu while it waits for the user to see what the run did not print.
inline constexpr wchar_t kOpenRunRecordText[] = L"打开打印记录";
inline constexpr wchar_t kCloseIconText[] = L"关闭";
inline constexpr wchar_t kFolderLabelText[] = L"文档源目录";
inline constexpr wchar_t kSelectionMenuButtonText[] = L"选择操作";
inline constexpr wchar_t kSelectAllText[] = L"全选";
inline constexpr wchar_t kSelectNoneText[] = L"全不选";
inline constexpr wchar_t kInvertSelectionText[] = L"反选";
inline constexpr wchar_t kResetCopiesText[] = L"重置打印份数";
inline constexpr wchar_t kCopiesPrompt[] = L"输入新的打印份数";
inline constexpr wchar_t kConfirmText[] = L"确认";
inline constexpr wchar_t kCancelText[] = L"取消";

inline constexpr wchar_t kPrintConfirmation[] =
    L"您确认操作系统默认的打印机是你当前需要输出的打印机吗？\r"
    L"如果继续，软件将自动调用默认打印机自动连续打印，且不会再提示确认！\r\r"
    L"打印之前，务必确认电脑已经安装了Office程序！\r"
    L"打印之前，建议先关闭已经打开的Word/Excel文件！退出本程序时，会关闭所有Word/Excel文档！是否继续打印？";

// The print button's tag in an automatic run (0 otherwise), shown as its GWLP_USERDATA.
inline constexpr int kAutomaticRunTag = 100;

// Gravelins of one session that write the same run record keep one notice waiting between them
// (ui/waiting_notice.h): its shared notice, named after the run record's file identity, the lock
// of that shared notice, and the message that tells the one that waited that a later one took its
// notice over.
inline constexpr wchar_t kWaitingNoticeMappingPrefix[] = L"Local\\GravelinWaitingNotice.";
inline constexpr wchar_t kWaitingNoticeLockSuffix[] = L".lock";
inline constexpr wchar_t kNoticeTakenOverMessage[] = L"GravelinNoticeTakenOver";

// Picture printing: each copy's print job, and the message when it fails.
inline constexpr wchar_t kPictureJobTitle[] = L"图片打印 ";
inline constexpr wchar_t kPictureFailureMessage[] = L"没有打印机，请选择打印机！ ";

}  // namespace batch_print::ui

namespace batch_print::ids {

// Main window
inline constexpr int title_panel = 100;
inline constexpr int close_label = 101;
inline constexpr int title_label = 102;
inline constexpr int print_button = 103;
inline constexpr int progress_text = 104;
inline constexpr int progress_bar = 105;
inline constexpr int folder_panel = 110;
inline constexpr int folder_label = 111;
inline constexpr int document_folder_edit = 112;
inline constexpr int selection_menu_button = 113;
inline constexpr int print_list = 120;

// Selection menu
inline constexpr int select_all_command = 201;
inline constexpr int select_none_command = 202;
inline constexpr int invert_selection_command = 203;
inline constexpr int reset_copies_command = 205;

inline constexpr int automatic_run_timer = 1;

// Copies dialog; the buttons carry the ids that Enter and Escape send.
inline constexpr int copies_prompt_label = 301;
inline constexpr int copies_edit = 302;
inline constexpr int copies_button_panel = 303;
inline constexpr int confirm_button = 1;  // IDOK
inline constexpr int cancel_button = 2;   // IDCANCEL

}  // namespace batch_print::ids
