#pragma once
// The call log of the Word and Excel stand-ins.
//
// Every stand-in process appends one line per event to the file named by the environment
// variable OFFICE_STAND_IN_LOG (no variable: no log). COM starts a stand-in from the client
// process with the client's environment, so a test sets the variable in its own process (or in
// the environment of the program it starts) and every stand-in started from there writes to it.
//
// A line is UTF-8, fields separated by TAB, ended by LF:
//
//   pid  object  kind  member  lcid  result  [argument]...
//
//   pid       decimal process id of the stand-in
//   object    Word.Application | Word.Documents | Word.Document |
//             Excel.Application | Excel.Workbooks | Excel.Workbook
//             (start, reject and exit lines name the application object)
//   kind      start   member = embedding (started by COM) | running (started as a program);
//                     argument = the identifier served, when /ProgID named another
//                     ("KWPS.Application")
//             names   a GetIDsOfNames request: member = the name as asked, arguments = the
//                     further names (of named arguments) as asked
//             get | put | call   an Invoke: member = the member's own spelling
//             reject  an incoming call refused as busy (member = Invoke)
//             exit    member = quit (quit and released) | timeout (lifetime ran out)
//             dialog  a call waits in a modal window until it is answered (member = the call's)
//             slow    a print out that takes 1.5 s has begun (member = PrintOut)
//             recent-files  an Open that a real Office would add to the user's recent files
//                     (its recent-files argument not False); argument = the file name
//             update-links  an Open that updated the workbook's links (LINKS below);
//                     argument = the file name
//   lcid      decimal locale argument of Invoke (0 for the other kinds)
//   result    ok, or the HRESULT returned, as 0x%08X
//   argument  positional ones in their natural order, then the named ones (Name=...):
//             BSTR:text, BSTR&:text (by reference), I2:n, I4:n, BOOL:true|false, NULL, EMPTY,
//             OMITTED (left out: VT_ERROR DISP_E_PARAMNOTFOUND), ERROR:0x%08X, DISPATCH,
//             VARIANT&:<the value referred to>, or VT=n for anything else; a put has its value
//             as the one argument.
//
// In texts, backslash, TAB, CR and LF are written \\ \t \r \n.
//
// Failures on request: a file name containing FAIL-OPEN, FAIL-PRINT or FAIL-SAVE makes that step
// fail with DISP_E_EXCEPTION (an open of a missing file fails too); SLOW-PRINT makes each print out
// take 1.5 s (logged as it begins), or, where OFFICE_STAND_IN_PRINT_UNTIL names an event, last
// until the test sets it. HANG-OPEN and HANG-PRINT make that step wait in a modal window, as an
// Office stuck in a dialog; OFFICE_STAND_IN_HANG_QUIT=1 does the same to Quit.
// OFFICE_STAND_IN_BUSY=n makes each stand-in refuse its first n Invoke calls as busy
// (SERVERCALL_REJECTED from its message filter). OFFICE_STAND_IN_SHOW_CREATED=1 registers the
// application made for COM's client as running, until its Quit, so a test can act in it as the user
// would (Visible True shows its window; an Open and Saved False give it a file of the user's with
// unsaved changes). OFFICE_STAND_IN_NAMED_ARGUMENTS=unknown makes GetIDsOfNames know no argument's
// name (DISP_E_UNKNOWNNAME); =refused makes a call with named arguments fail with
// DISP_E_NONAMEDARGS: a program that takes arguments by position only.
//
// Arguments are checked as a server that converts them to its parameters' types checks them: a
// Null (VT_NULL) for a Boolean, number or text parameter is a type mismatch (DISP_E_TYPEMISMATCH);
// a left-out optional argument is VT_ERROR DISP_E_PARAMNOTFOUND.
//
// As the references say: an application started as a program, or whose Visible is set True,
// shows a window of its own; a document or workbook open already is what Open returns for its
// file; Word's Quit and Close without SaveChanges wdDoNotSaveChanges (0) wait in a dialog for a
// changed document (FIELDS in the name: printing changes it, as updating fields does) that is
// read-only or while alerts are on; Excel's ActiveWorkbook stays the user's workbook in a visible
// application; a name with NO-RESULT makes Excel's Open hand back nothing.
//
// Questions at Open, as a real Office asks them, each a dialog unless its guard was given:
//   PASSWORD       Word: PasswordDocument given, then fails 0x800A1520 ("The password is
//                  incorrect..."); Excel: Password given, then fails 0x800A03EC
//   CONVERT        Word: ConfirmConversions False
//   ENCODING       Word: NoEncodingDialog True
//   LINKS          Excel: UpdateLinks given, or the application's AskToUpdateLinks False (which
//                  updates the links without asking); links are updated unless UpdateLinks is 0
//   RORECOMMENDED  Word: ReadOnly True; Excel: IgnoreReadOnlyRecommended True
//   WRITEPASSWORD  Word and Excel: ReadOnly True (the workbook then opens read-only)
//   INUSE          Word: ReadOnly True; Excel: the application's DisplayAlerts False and Notify
//                  False: the workbook opens read-only (its ReadOnly reads true, Save fails
//                  0x800A03EC)
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace office_stand_ins {

struct LogEntry {
    unsigned long pid = 0;
    std::string object;
    std::string kind;
    std::string member;
    unsigned long lcid = 0;
    std::string result = "ok";
    std::vector<std::string> arguments;

    bool ok() const { return result == "ok"; }
    // "Word.Document call PrintOut(Background=BOOL:false)", with " -> 0x..." when it failed.
    std::string summary() const;
};

// Test output shows an entry by its summary.
std::ostream& operator<<(std::ostream& out, const LogEntry& entry);

std::string format_log_line(const LogEntry& entry);  // with its LF
std::vector<LogEntry> parse_log(std::string_view text);

// The Invoke entries (get, put, call) of the log, in order; of one object when given.
std::vector<LogEntry> invocations(const std::vector<LogEntry>& entries, std::string_view object = {});
// Their summaries, for comparing a whole sequence at once.
std::vector<std::string> summaries(const std::vector<LogEntry>& entries);
// Entries of one kind (and member, when given).
std::vector<LogEntry> entries_of(const std::vector<LogEntry>& entries, std::string_view kind,
                                 std::string_view member = {});
// The stand-in processes that wrote a start line for this application ("Word" or "Excel"), or
// for either when none is given.
std::set<unsigned long> started_processes(const std::vector<LogEntry>& entries, std::string_view application = {});

std::string escape_field(std::string_view text);
std::string unescape_field(std::string_view text);

}  // namespace office_stand_ins
