#include "expected_calls.h"

#include "win32/wide.h"

namespace expected_calls {

// Gives 2 lines for the collection and its count plus 2 for each file, so 4 for one open file. The
// names in files are not used, only how many there are.
std::vector<std::string> files_look(const std::string& program, const std::vector<std::wstring>& files) {
    const bool word = program == "Word";
    const std::string collection = word ? "Documents" : "Workbooks";
    std::vector<std::string> calls{program + ".Application get " + collection + "()",
                                   program + "." + collection + " get Count()"};
    // Office collections count from 1, not 0.
    for (size_t i = 1; i <= files.size(); ++i) {
        // Item is a method of Word's Documents but a property of Excel's Workbooks, hence call
        // against get.
        calls.push_back(program + "." + collection + (word ? " call" : " get") + " Item(I4:" + std::to_string(i) + ")");
        calls.push_back(program + (word ? ".Document" : ".Workbook") + " get FullName()");
    }
    return calls;
}

const std::vector<std::string> word_settings{
    "Word.Application get AutomationSecurity()", "Word.Application put AutomationSecurity(I4:3)",
    "Word.Application get DisplayAlerts()", "Word.Application put DisplayAlerts(I4:0)"};

const std::vector<std::string> excel_settings{
    "Excel.Application get AutomationSecurity()", "Excel.Application put AutomationSecurity(I4:3)",
    "Excel.Application get DisplayAlerts()",      "Excel.Application put DisplayAlerts(BOOL:false)",
    "Excel.Application get EnableEvents()",       "Excel.Application put EnableEvents(BOOL:false)"};

std::string document_open(const std::wstring& path) {
    // The arguments with a name before the equals sign are passed by name. Their order here is the
    // order in the log.
    return "Word.Documents call Open(BSTR&:" + win32::to_utf8(path) +
           ", ConfirmConversions=BOOL:false, ReadOnly=BOOL:true, AddToRecentFiles=BOOL:false, PasswordDocument=" +
           password + ", PasswordTemplate=" + password +
           ", Revert=BOOL:false, Visible=BOOL:false, NoEncodingDialog=BOOL:true)";
}

std::vector<std::string> word_sequence(const std::wstring& path, int printouts) {
    // Comes to 17 lines plus one for each printout, so 20 for three copies. With 0 printouts the
    // document is still opened and closed.
    std::vector<std::string> calls =
        concatenated(word_settings, files_look("Word", {}),
                     std::vector<std::string>{"Word.Application get Documents()", document_open(path),
                                              "Word.Document get FullName()"},
                     files_look("Word", {path}));
    for (int i = 0; i < printouts; ++i) calls.push_back("Word.Document call PrintOut(Background=BOOL:false)");
    return concatenated(calls, std::vector<std::string>{"Word.Document call Close(I4:0)"}, files_look("Word", {}),
                        std::vector<std::string>{"Word.Application call Quit(I4:0)"});
}

// Filename, UpdateLinks 0, ReadOnly, Format, Password, WriteResPassword, IgnoreReadOnlyRecommended
// True, Origin, Delimiter, Editable, Notify False, Converter, AddToMru False, Local, CorruptLoad:
// the ones not needed left out.
std::string workbook_open(const std::wstring& path) {
    // These are passed by position, so each OMITTED keeps the next value in its place. ReadOnly is
    // among them, unlike in document_open: the workbook is to be saved after printing.
    return "Excel.Workbooks call Open(BSTR:" + win32::to_utf8(path) + ", I4:0, OMITTED, OMITTED, " + password +
           ", OMITTED, BOOL:true, OMITTED, OMITTED, OMITTED, BOOL:false, OMITTED, BOOL:false, I4:0, I4:0)";
}

const std::string print_out =
    "Excel.Workbook call PrintOut(OMITTED, OMITTED, OMITTED, OMITTED, OMITTED, OMITTED, OMITTED, OMITTED)";

std::vector<std::string> workbook_opened(const std::wstring& path) {
    return concatenated(files_look("Excel", {}),
                        std::vector<std::string>{"Excel.Application get Workbooks()", workbook_open(path),
                                                 "Excel.Workbook get FullName()"},
                        files_look("Excel", {path}));
}

std::vector<std::string> workbook_sequence(const std::wstring& path, int copies) {
    // The opening takes 9 lines, the end 5, each copy one: 16 for two copies. The guards are not
    // included, as they are set once for an Excel that serves several workbooks.
    std::vector<std::string> calls = workbook_opened(path);
    for (int i = 0; i < copies; ++i) calls.push_back(print_out);
    return concatenated(calls,
                        std::vector<std::string>{"Excel.Workbook get ReadOnly()", "Excel.Workbook call Save()",
                                                 "Excel.Workbook call Close(OMITTED, OMITTED, OMITTED)"},
                        files_look("Excel", {}));
}

const std::vector<std::string> excel_quit =
    concatenated(files_look("Excel", {}), std::vector<std::string>{"Excel.Application call Quit()"});

}  // namespace expected_calls
