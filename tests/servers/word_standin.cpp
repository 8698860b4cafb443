// A stand-in for Word's automation server, for tests: Application, Documents, Document with the
// members the batch print tool uses, each call written to the call log (office_log.h).
#include "standin_server.h"

namespace {

using standin::Arguments;
using standin::Member;
using standin::MemberKind;

// {FA9841A6-BC1F-47E1-997D-CDEE5E53CCE3}
constexpr CLSID word_class_id = {0xfa9841a6, 0xbc1f, 0x47e1, {0x99, 0x7d, 0xcd, 0xee, 0x5e, 0x53, 0xcc, 0xe3}};

// How many documents the application has open.
struct OpenDocuments {
    // One instance lives in the Application and is shared by address: documents change it and each
    // Documents collection reads it, so Count agrees across collections.
    int count = 0;
};

class Document final : public standin::DispatchObject {
public:
    Document(std::wstring path, OpenDocuments& open)
        : DispatchObject(
              "Word.Document",
              {{L"PrintOut",
                MemberKind::Method,
                {L"Background", L"Append", L"Range", L"OutputFileName", L"From", L"To", L"Item", L"Copies", L"Pages",
                 L"PageType", L"PrintToFile", L"Collate", L"FileName", L"ActivePrinterMacGX", L"ManualDuplexPrint",
                 L"PrintZoomColumn", L"PrintZoomRow", L"PrintZoomPaperWidth", L"PrintZoomPaperHeight"}},
               {L"Close", MemberKind::Method, {L"SaveChanges", L"OriginalFormat", L"RouteDocument"}}}),
          path_(std::move(path)),
          open_(&open) {
        // Counted from construction until Close. Releasing a document does not lower the count, so
        // one dropped without Close still shows in Count.
        ++open_->count;
    }

protected:
    // The table above has two members, so whatever is not Close is handled as PrintOut. A third
    // member would need its own branch before the print code.
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT&) override {
        if (member.name == L"Close") {
            arguments.check_plain_from(0);
            // A null open_ marks a document already closed. A second Close fails here, which keeps
            // the shared count from being lowered twice for one document.
            if (!open_) standin::fail(L"This object is no longer there.", static_cast<HRESULT>(0x800A16D2));
            --open_->count;
            open_ = nullptr;
            return;
        }
        // Called for its check alone: Background must be a boolean or left out, while the other
        // parameters may hold any plain value. The result does not change how the print runs.
        arguments.optional_boolean(0);
        arguments.check_plain_from(1);
        // The markers are tested in turn, not as alternatives: a path with both SLOW-PRINT and
        // FAIL-PRINT first takes its time and then fails. The failure has to stay last because
        // fail does not return.
        if (standin::has_marker(path_, L"SLOW-PRINT")) standin::print_slowly("Word.Document");
        if (standin::has_marker(path_, L"HANG-PRINT")) standin::wait_in_dialog("Word.Document", "PrintOut");
        if (standin::has_marker(path_, L"FAIL-PRINT")) standin::fail(L"The document could not be printed.");
    }

private:
    std::wstring path_;
    OpenDocuments* open_;
};

// Open's parameters that guard against its questions.
constexpr size_t kConfirmConversions = 1, kReadOnly = 2, kAddToRecentFiles = 3, kPasswordDocument = 4,
                 kNoEncodingDialog = 14;

// Word's questions at Open, asked by a file-name marker as a real Word asks them, unless the
// argument that answers it in advance was given. A password fails as Word fails with a wrong one.
void ask_unless_guarded(const std::wstring& path, const Arguments& arguments) {
    // The longer marker contains the shorter one, so WRITEPASSWORD is excluded here and goes on to
    // the read-only question below.
    if (standin::has_marker(path, L"PASSWORD") && !standin::has_marker(path, L"WRITEPASSWORD")) {
        // Both ways end in the failure that follows. Without a password value the dialog comes
        // first, and the call fails once it is answered; with one, the call fails at once.
        if (!arguments.has_value(kPasswordDocument)) standin::wait_in_dialog("Word.Documents", "Open");
        standin::fail(L"The password is incorrect. Word cannot open the document.", static_cast<HRESULT>(0x800A1520));
    }
    // flag gives nothing for an argument left out, and nothing compares unequal to false. So only
    // an explicit false avoids the question: left out, Null and true all lead to the dialog.
    if (standin::has_marker(path, L"CONVERT") && arguments.flag(kConfirmConversions) != false)
        standin::wait_in_dialog("Word.Documents", "Open");
    // Here the guard is an explicit true, so an argument left out again leads to the dialog.
    if (standin::has_marker(path, L"ENCODING") && arguments.flag(kNoEncodingDialog) != true)
        standin::wait_in_dialog("Word.Documents", "Open");
    // One argument, ReadOnly true, answers all three. A path with two of these markers and no such
    // argument waits in two dialogs, one after the other.
    for (const wchar_t* marker : {L"RORECOMMENDED", L"WRITEPASSWORD", L"INUSE"})
        if (standin::has_marker(path, marker) && arguments.flag(kReadOnly) != true)
            standin::wait_in_dialog("Word.Documents", "Open");
}

class Documents final : public standin::DispatchObject {
public:
    Documents(IDispatch* application, OpenDocuments& open)
        : DispatchObject(
              "Word.Documents",
              {{L"Open",
                MemberKind::Method,
                {L"FileName", L"ConfirmConversions", L"ReadOnly", L"AddToRecentFiles", L"PasswordDocument",
                 L"PasswordTemplate", L"Revert", L"WritePasswordDocument", L"WritePasswordTemplate", L"Format",
                 L"Encoding", L"Visible", L"OpenAndRepair", L"DocumentDirection", L"NoEncodingDialog", L"XMLTransform"},
                1},
               {L"Count", MemberKind::Property, {}}}),
          application_(application),
          open_(open) {
        application_->AddRef();  // the collection keeps its application (and the count) alive
    }
    ~Documents() override { application_->Release(); }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        if (member.name == L"Count") {
            result.vt = VT_I4;
            result.lVal = open_.count;
            return;
        }
        // The path and the argument types are checked before the disk is touched, so a wrongly
        // typed argument is reported even when the file does not exist.
        const std::wstring path = arguments.text(0);
        arguments.check_plain_from(1);
        if (!standin::file_exists(path))
            standin::fail(L"Sorry, we couldn't find your file.", static_cast<HRESULT>(0x800A1436));
        if (standin::has_marker(path, L"FAIL-OPEN")) standin::fail(L"Word was unable to read this document.");
        if (standin::has_marker(path, L"HANG-OPEN")) standin::wait_in_dialog("Word.Documents", "Open");
        ask_unless_guarded(path, arguments);
        // Reached only after the questions are answered and no failure was raised. Leaving
        // AddToRecentFiles out counts as yes; only an explicit false keeps the event out of the
        // log.
        if (arguments.flag(kAddToRecentFiles) != false) standin::log_recent_file("Word.Documents", path);
        // A new object starts with one reference. return_object adds one for the result, and the
        // Release below drops the first, leaving the caller as sole owner.
        auto* document = new Document(path, open_);
        standin::return_object(result, document);
        document->Release();
    }

private:
    IDispatch* application_;
    OpenDocuments& open_;
};

class Application final : public standin::DispatchObject {
public:
    Application()
        : DispatchObject("Word.Application",
                         {{L"Documents", MemberKind::Property, {}},
                          {L"Quit", MemberKind::Method, {L"SaveChanges", L"OriginalFormat", L"RouteDocument"}},
                          {L"AutomationSecurity", MemberKind::ReadWriteProperty, {}},
                          {L"DisplayAlerts", MemberKind::ReadWriteProperty, {}},
                          {L"Visible", MemberKind::ReadWriteProperty, {}}}) {
        // Started as a program it is the user's: shown, with the document /Open names open.
        visible_ = standin::started_as_program();
        // The user's document skips Open's file check and markers, but it counts: with /Open
        // given, Count starts at 1. The application keeps the creation reference until its
        // destructor.
        if (const auto path = standin::switch_value(L"Open")) users_document_ = new Document(*path, open_);
    }
    ~Application() override {
        if (users_document_) users_document_->Release();
    }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        if (member.name == L"Documents") {
            // Each get makes a new collection, which holds a reference to this application. A
            // client may therefore release the application and keep using the collection.
            auto* documents = new Documents(this, open_);
            standin::return_object(result, documents);
            documents->Release();
        } else if (member.name == L"Quit") {
            arguments.check_plain_from(0);
            if (standin::hangs_at_quit()) standin::wait_in_dialog("Word.Application", "Quit");
            // This only asks for the end: the call still returns normally, and the process stays
            // while references remain.
            standin::request_quit();
        } else if (member.name == L"DisplayAlerts") {
            // wdAlertsNone 0, wdAlertsMessageBox -2, wdAlertsAll -1 (a started Word's)
            if (arguments.given(0)) {
                // An argument means a put, none means a get. A put of 1 fails and leaves the old
                // value in place, while -2 is stored and answered by the next get.
                const int value = arguments.integer(0);
                if (value != 0 && value != -1 && value != -2)
                    standin::fail(L"The value is out of range.", E_INVALIDARG);
                display_alerts_ = value;
            } else {
                result.vt = VT_I4;
                result.lVal = display_alerts_;
            }
        } else if (member.name == L"Visible") {
            standin::invoke_flag_property(arguments, result, visible_);
        } else {
            // What remains in the member table is AutomationSecurity. A new member needs a branch
            // above, or it would be answered as this property.
            automation_security_.invoke(arguments, result);
        }
    }

private:
    standin::AutomationSecurityProperty automation_security_;
    int display_alerts_ = -1;
    bool visible_ = false;
    OpenDocuments open_;
    Document* users_document_ = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    static const standin::ServerIdentity identity{L"Word.Application", word_class_id, "Word.Application",
                                                  L"Word stand-in for tests"};
    return standin::run_server(identity, [] { return static_cast<IDispatch*>(new Application()); });
}
