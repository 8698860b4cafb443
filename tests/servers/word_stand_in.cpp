// A stand-in for Word's automation server, for tests: Application, Documents, Document with the
// members the batch print tool uses, each call written to the call log (office_log.h). It
// behaves as Word's object-model reference says where the tool relies on it: Documents.Open of a
// file that is open already returns that document ("False to activate the open document");
// Quit and Close without SaveChanges ask about a changed document, and a read-only one can only
// be saved under another name (a dialog either way); Saved and FullName read as documented.
#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

#include "tests/servers/stand_in_server.h"

namespace {

using stand_in::Arguments;
using stand_in::Member;
using stand_in::MemberKind;

// {FA9841A6-BC1F-47E1-997D-CDEE5E53CCE3}
constexpr CLSID word_class_id = {0xfa9841a6, 0xbc1f, 0x47e1, {0x99, 0x7d, 0xcd, 0xee, 0x5e, 0x53, 0xcc, 0xe3}};

// WdSaveOptions: wdDoNotSaveChanges 0, wdSaveChanges -1, wdPromptToSaveChanges -2.
constexpr int kDoNotSaveChanges = 0;

class Document;

// The application's documents, in the order they were opened, and the state that decides
// whether closing one asks a question.
struct OpenDocuments {
    std::vector<Document*> open;  // each holds a reference
    int display_alerts = -1;      // wdAlertsAll, a started Word's
    void add(Document* document);
    void remove(Document* document);
};

class Document final : public stand_in::DispatchObject {
public:
    Document(std::wstring path, OpenDocuments& owner, bool read_only)
        : DispatchObject(
              "Word.Document",
              {{L"PrintOut",
                MemberKind::Method,
                {L"Background", L"Append", L"Range", L"OutputFileName", L"From", L"To", L"Item", L"Copies", L"Pages",
                 L"PageType", L"PrintToFile", L"Collate", L"FileName", L"ActivePrinterMacGX", L"ManualDuplexPrint",
                 L"PrintZoomColumn", L"PrintZoomRow", L"PrintZoomPaperWidth", L"PrintZoomPaperHeight"}},
               {L"Close", MemberKind::Method, {L"SaveChanges", L"OriginalFormat", L"RouteDocument"}},
               {L"FullName", MemberKind::Property, {}},
               {L"Saved", MemberKind::ReadWriteProperty, {}}}),
          path_(std::move(path)),
          owner_(&owner),
          read_only_(read_only) {}

    const std::wstring& path() const { return path_; }
    void forget_owner() { owner_ = nullptr; }
    // Closing it with this SaveChanges (nothing: left out) asks first: a changed document is
    // saved or asked about unless the changes are to be discarded, and a read-only one can
    // only be saved under another name.
    void ask_before_closing(const std::optional<int>& save_changes, const char* member) const {
        if (saved_ || save_changes == kDoNotSaveChanges) return;
        if (read_only_ || owner_->display_alerts != 0) stand_in::wait_in_dialog("Word.Document", member);
    }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        if (!owner_) stand_in::fail(L"This object is no longer there.", static_cast<HRESULT>(0x800A16D2));
        if (member.name == L"FullName") return stand_in::return_text(result, path_);
        if (member.name == L"Saved") return stand_in::invoke_flag_property(arguments, result, saved_);
        if (member.name == L"Close") {
            arguments.check_plain_from(0);
            ask_before_closing(arguments.has_value(0) ? std::optional<int>(arguments.integer(0)) : std::nullopt,
                               "Close");
            owner_->remove(this);  // may drop the last reference but the caller's
            return;
        }
        arguments.optional_boolean(0);
        arguments.check_plain_from(1);
        if (stand_in::has_marker(path_, L"SLOW-PRINT")) stand_in::print_slowly("Word.Document");
        if (stand_in::has_marker(path_, L"HANG-PRINT")) stand_in::wait_in_dialog("Word.Document", "PrintOut");
        if (stand_in::has_marker(path_, L"FAIL-PRINT")) stand_in::fail(L"The document could not be printed.");
        // Word updates the document's fields as it prints ("Update fields before printing").
        if (stand_in::has_marker(path_, L"FIELDS")) saved_ = false;
    }

private:
    std::wstring path_;
    OpenDocuments* owner_;
    bool read_only_;
    bool saved_ = true;
};

void OpenDocuments::add(Document* document) {
    document->AddRef();
    open.push_back(document);
}

void OpenDocuments::remove(Document* document) {
    const auto found = std::find(open.begin(), open.end(), document);
    if (found == open.end()) return;
    open.erase(found);
    document->forget_owner();
    document->Release();
}

// Open's parameters that guard against its questions.
constexpr size_t kConfirmConversions = 1, kReadOnly = 2, kAddToRecentFiles = 3, kPasswordDocument = 4,
                 kNoEncodingDialog = 14;

// Word's questions at Open, asked by a file-name marker as a real Word asks them, unless the
// argument that answers it in advance was given. A password fails as Word fails with a wrong one.
void ask_unless_guarded(const std::wstring& path, const Arguments& arguments) {
    if (stand_in::has_marker(path, L"PASSWORD") && !stand_in::has_marker(path, L"WRITEPASSWORD")) {
        if (!arguments.has_value(kPasswordDocument)) stand_in::wait_in_dialog("Word.Documents", "Open");
        stand_in::fail(L"The password is incorrect. Word cannot open the document.", static_cast<HRESULT>(0x800A1520));
    }
    if (stand_in::has_marker(path, L"CONVERT") && arguments.flag(kConfirmConversions) != false)
        stand_in::wait_in_dialog("Word.Documents", "Open");
    if (stand_in::has_marker(path, L"ENCODING") && arguments.flag(kNoEncodingDialog) != true)
        stand_in::wait_in_dialog("Word.Documents", "Open");
    for (const wchar_t* marker : {L"RORECOMMENDED", L"WRITEPASSWORD", L"INUSE"})
        if (stand_in::has_marker(path, marker) && arguments.flag(kReadOnly) != true)
            stand_in::wait_in_dialog("Word.Documents", "Open");
}

bool same_path(const std::wstring& a, const std::wstring& b) { return ::_wcsicmp(a.c_str(), b.c_str()) == 0; }

class Documents final : public stand_in::DispatchObject {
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
               {L"Count", MemberKind::Property, {}},
               {L"Item", MemberKind::Method, {L"Index"}, 1}}),
          application_(application),
          open_(open) {
        application_->AddRef();  // the collection keeps its application (and its documents) alive
    }
    ~Documents() override { application_->Release(); }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        if (stand_in::invoke_count_or_item(member, arguments, result, open_.open,
                                           L"The requested member of the collection does not exist.",
                                           static_cast<HRESULT>(0x800A16D1)))
            return;
        const std::wstring path = arguments.text(0);
        arguments.check_plain_from(1);
        // A document that is open already is activated and returned, changes and all (Revert
        // False, as when it is left out).
        for (Document* document : open_.open)
            if (same_path(document->path(), path)) return stand_in::return_object(result, document);
        if (!stand_in::file_exists(path))
            stand_in::fail(L"Sorry, we couldn't find your file.", static_cast<HRESULT>(0x800A1436));
        if (stand_in::has_marker(path, L"FAIL-OPEN")) stand_in::fail(L"Word was unable to read this document.");
        if (stand_in::has_marker(path, L"HANG-OPEN")) stand_in::wait_in_dialog("Word.Documents", "Open");
        ask_unless_guarded(path, arguments);
        if (arguments.flag(kAddToRecentFiles) != false) stand_in::log_recent_file("Word.Documents", path);
        auto* document = new Document(path, open_, arguments.flag(kReadOnly) == true);
        open_.add(document);
        stand_in::return_object(result, document);
        document->Release();
    }

private:
    IDispatch* application_;
    OpenDocuments& open_;
};

class Application final : public stand_in::DispatchObject {
public:
    Application()
        : DispatchObject("Word.Application",
                         {{L"Documents", MemberKind::Property, {}},
                          {L"Quit", MemberKind::Method, {L"SaveChanges", L"OriginalFormat", L"RouteDocument"}},
                          {L"AutomationSecurity", MemberKind::ReadWriteProperty, {}},
                          {L"DisplayAlerts", MemberKind::ReadWriteProperty, {}},
                          {L"Visible", MemberKind::ReadWriteProperty, {}}}) {
        // Started as a program it is the user's: shown, with the document /Open names open.
        visible_.show(stand_in::started_as_program());
        if (const auto path = stand_in::switch_value(L"Open")) {
            auto* document = new Document(*path, open_, false);
            open_.add(document);
            document->Release();
        }
    }
    ~Application() override {
        while (!open_.open.empty()) open_.remove(open_.open.back());
    }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        if (member.name == L"Documents") {
            auto* documents = new Documents(this, open_);
            stand_in::return_object(result, documents);
            documents->Release();
        } else if (member.name == L"Quit") {
            arguments.check_plain_from(0);
            if (stand_in::hangs_at_quit()) stand_in::wait_in_dialog("Word.Application", "Quit");
            const std::optional<int> save_changes =
                arguments.has_value(0) ? std::optional<int>(arguments.integer(0)) : std::nullopt;
            for (const Document* document : open_.open) document->ask_before_closing(save_changes, "Quit");
            while (!open_.open.empty()) open_.remove(open_.open.back());
            visible_.show(false);
            stand_in::request_quit();
        } else if (member.name == L"DisplayAlerts") {
            // wdAlertsNone 0, wdAlertsMessageBox -2, wdAlertsAll -1 (a started Word's)
            if (arguments.given(0)) {
                const int value = arguments.integer(0);
                if (value != 0 && value != -1 && value != -2)
                    stand_in::fail(L"The value is out of range.", E_INVALIDARG);
                open_.display_alerts = value;
            } else {
                result.vt = VT_I4;
                result.lVal = open_.display_alerts;
            }
        } else if (member.name == L"Visible") {
            visible_.invoke(arguments, result);
        } else {
            automation_security_.invoke(arguments, result);
        }
    }

private:
    stand_in::AutomationSecurityProperty automation_security_;
    stand_in::VisibleProperty visible_;
    OpenDocuments open_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    static const stand_in::ServerIdentity identity{L"Word.Application", word_class_id, "Word.Application",
                                                   L"Word stand-in for tests"};
    return stand_in::run_server(identity, [] { return static_cast<IDispatch*>(new Application()); });
}
