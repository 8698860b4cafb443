// A stand-in for Excel's automation server, for tests: Application, Workbooks, Workbook with the
// members the batch print tool uses, each call written to the call log (office_log.h). Every
// new Excel is a process of its own. It behaves as Excel's object-model reference says where the
// tool relies on it: AskToUpdateLinks False updates links without asking; ActiveWorkbook is the
// workbook in the window on top, which in an application the user works in (visible) stays the
// user's; Saved and FullName read as documented. Workbooks.Open of a workbook that is open
// already returns it, as Word's Documents.Open does (Excel's reference does not say).
#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

#include "tests/servers/stand_in_server.h"

namespace {

using stand_in::Arguments;
using stand_in::Member;
using stand_in::MemberKind;

// {7E4C56DD-3ACA-4FF8-8706-C98E32AE2E10}
constexpr CLSID excel_class_id = {0x7e4c56dd, 0x3aca, 0x4ff8, {0x87, 0x06, 0xc9, 0x8e, 0x32, 0xae, 0x2e, 0x10}};

class Workbook;

// The application's settings that keep it from asking (a started Excel has them all on).
struct ExcelSettings {
    bool display_alerts = true;
    bool ask_to_update_links = true;
    bool enable_events = true;
};

// What the application knows of its workbooks: the open ones, and the one in the window on top.
struct OpenWorkbooks {
    std::vector<Workbook*> open;  // each holds a reference
    Workbook* active = nullptr;   // the workbook in the window on top
    void add(Workbook* workbook, bool activate);
    void remove(Workbook* workbook);
    void close_all();
};

class Workbook final : public stand_in::DispatchObject {
public:
    Workbook(std::wstring path, OpenWorkbooks& owner, bool read_only)
        : DispatchObject("Excel.Workbook",
                         {{L"PrintOut",
                           MemberKind::Method,
                           {L"From", L"To", L"Copies", L"Preview", L"ActivePrinter", L"PrintToFile", L"Collate",
                            L"PrToFileName", L"IgnorePrintAreas"}},
                          {L"Save", MemberKind::Method, {}},
                          {L"Close", MemberKind::Method, {L"SaveChanges", L"Filename", L"RouteWorkbook"}},
                          {L"ReadOnly", MemberKind::Property, {}},
                          {L"FullName", MemberKind::Property, {}},
                          {L"Saved", MemberKind::ReadWriteProperty, {}}}),
          path_(std::move(path)),
          owner_(&owner),
          read_only_(read_only) {}

    void forget_owner() { owner_ = nullptr; }
    const std::wstring& path() const { return path_; }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        // A closed workbook's object is left without its workbook, as in Excel.
        if (!owner_) stand_in::fail(L"Object required", static_cast<HRESULT>(0x800A01A8));
        if (member.name == L"FullName") return stand_in::return_text(result, path_);
        if (member.name == L"Saved") return stand_in::invoke_flag_property(arguments, result, saved_);
        if (member.name == L"PrintOut") {
            arguments.check_plain_from(0);
            if (stand_in::has_marker(path_, L"SLOW-PRINT")) stand_in::print_slowly("Excel.Workbook");
            if (stand_in::has_marker(path_, L"HANG-PRINT")) stand_in::wait_in_dialog("Excel.Workbook", "PrintOut");
            if (stand_in::has_marker(path_, L"FAIL-PRINT")) stand_in::fail(L"PrintOut method of Workbook class failed");
        } else if (member.name == L"ReadOnly") {
            result.vt = VT_BOOL;
            result.boolVal = read_only_ ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (member.name == L"Save") {
            // With alerts off, Excel refuses to save a workbook it opened read-only.
            if (read_only_) stand_in::fail(L"Cannot access read-only document '" + path_ + L"'.");
            if (stand_in::has_marker(path_, L"FAIL-SAVE")) stand_in::fail(L"Save method of Workbook class failed");
            saved_ = true;
        } else {
            arguments.optional_boolean(0);
            arguments.check_plain_from(1);
            owner_->remove(this);  // may drop the last reference but the caller's
        }
    }

private:
    std::wstring path_;
    OpenWorkbooks* owner_;
    bool read_only_;
    bool saved_ = true;
};

void OpenWorkbooks::add(Workbook* workbook, bool activate) {
    workbook->AddRef();
    open.push_back(workbook);
    if (activate || !active) active = workbook;
}

void OpenWorkbooks::remove(Workbook* workbook) {
    const auto found = std::find(open.begin(), open.end(), workbook);
    if (found == open.end()) return;
    open.erase(found);
    if (active == workbook) active = open.empty() ? nullptr : open.back();
    workbook->forget_owner();
    workbook->Release();
}

void OpenWorkbooks::close_all() {
    while (!open.empty()) remove(open.back());
}

class Workbooks final : public stand_in::DispatchObject {
public:
    Workbooks(IDispatch* application, OpenWorkbooks& workbooks, const ExcelSettings& settings,
              const stand_in::VisibleProperty& visible)
        : DispatchObject("Excel.Workbooks",
                         {{L"Open",
                           MemberKind::Method,
                           {L"Filename", L"UpdateLinks", L"ReadOnly", L"Format", L"Password", L"WriteResPassword",
                            L"IgnoreReadOnlyRecommended", L"Origin", L"Delimiter", L"Editable", L"Notify", L"Converter",
                            L"AddToMru", L"Local", L"CorruptLoad"},
                           1},
                          {L"Count", MemberKind::Property, {}},
                          {L"Item", MemberKind::IndexedProperty, {L"Index"}, 1}}),
          application_(application),
          workbooks_(workbooks),
          settings_(settings),
          visible_(visible) {
        application_->AddRef();  // the collection keeps its application (and the workbook list) alive
    }
    ~Workbooks() override { application_->Release(); }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        if (stand_in::invoke_count_or_item(member, arguments, result, workbooks_.open, L"Subscript out of range",
                                           static_cast<HRESULT>(0x800A0009)))
            return;
        const std::wstring path = arguments.text(0);
        arguments.check_plain_from(1);
        for (Workbook* workbook : workbooks_.open)
            if (::_wcsicmp(workbook->path().c_str(), path.c_str()) == 0)
                return stand_in::return_object(result, workbook);
        if (!stand_in::file_exists(path))
            stand_in::fail(L"Sorry, we couldn't find " + path + L".", static_cast<HRESULT>(0x800A03EC));
        if (stand_in::has_marker(path, L"FAIL-OPEN"))
            stand_in::fail(L"Excel cannot open the file " + path + L".", static_cast<HRESULT>(0x800A03EC));
        if (stand_in::has_marker(path, L"HANG-OPEN")) stand_in::wait_in_dialog("Excel.Workbooks", "Open");
        const bool read_only = ask_unless_guarded(path, arguments);
        if (arguments.flag(kAddToMru) != false) stand_in::log_recent_file("Excel.Workbooks", path);
        auto* workbook = new Workbook(path, workbooks_, read_only);
        // In an application the user works in, their window stays on top.
        workbooks_.add(workbook, !visible_.visible());
        // NO-RESULT: Open opens the workbook but hands back nothing, as some programs do.
        if (!stand_in::has_marker(path, L"NO-RESULT")) stand_in::return_object(result, workbook);
        workbook->Release();
    }

private:
    // Open's parameters that guard against its questions.
    static constexpr size_t kUpdateLinks = 1, kReadOnly = 2, kPassword = 4, kIgnoreReadOnlyRecommended = 6,
                            kNotify = 10, kAddToMru = 12;

    // Excel's questions at Open, asked by a file-name marker as a real Excel asks them, unless
    // they were answered in advance. Returns whether the workbook opens read-only.
    bool ask_unless_guarded(const std::wstring& path, const Arguments& arguments) const {
        const bool read_only = arguments.flag(kReadOnly) == true;
        if (stand_in::has_marker(path, L"PASSWORD") && !stand_in::has_marker(path, L"WRITEPASSWORD")) {
            if (!arguments.has_value(kPassword)) stand_in::wait_in_dialog("Excel.Workbooks", "Open");
            stand_in::fail(
                L"The password you supplied is not correct. Verify that the CAPS LOCK key is off and be "
                L"sure to use the correct capitalization.");
        }
        // UpdateLinks 0 updates none; left out, the application asks (AskToUpdateLinks True) or
        // updates them without asking (False).
        if (stand_in::has_marker(path, L"LINKS")) {
            if (!arguments.has_value(kUpdateLinks) && settings_.ask_to_update_links)
                stand_in::wait_in_dialog("Excel.Workbooks", "Open");
            if (!arguments.has_value(kUpdateLinks) || arguments.integer(kUpdateLinks) != 0)
                stand_in::log_event("Excel.Workbooks", "update-links", "Open", 0, S_OK, {stand_in::utf8(path)});
        }
        if (stand_in::has_marker(path, L"RORECOMMENDED") && arguments.flag(kIgnoreReadOnlyRecommended) != true)
            stand_in::wait_in_dialog("Excel.Workbooks", "Open");
        if (stand_in::has_marker(path, L"WRITEPASSWORD") && !read_only)
            stand_in::wait_in_dialog("Excel.Workbooks", "Open");
        if (stand_in::has_marker(path, L"INUSE")) {
            // The "File in Use" notice, unless alerts are off and no notification was asked for:
            // then the workbook opens read-only.
            if (settings_.display_alerts || arguments.flag(kNotify) != false)
                stand_in::wait_in_dialog("Excel.Workbooks", "Open");
            return true;
        }
        return read_only || stand_in::has_marker(path, L"WRITEPASSWORD");
    }

    IDispatch* application_;
    OpenWorkbooks& workbooks_;
    const ExcelSettings& settings_;
    const stand_in::VisibleProperty& visible_;
};

class Application final : public stand_in::DispatchObject {
public:
    Application()
        : DispatchObject("Excel.Application", {{L"Workbooks", MemberKind::Property, {}},
                                               {L"ActiveWorkbook", MemberKind::Property, {}},
                                               {L"Quit", MemberKind::Method, {}},
                                               {L"AutomationSecurity", MemberKind::ReadWriteProperty, {}},
                                               {L"DisplayAlerts", MemberKind::ReadWriteProperty, {}},
                                               {L"AskToUpdateLinks", MemberKind::ReadWriteProperty, {}},
                                               {L"EnableEvents", MemberKind::ReadWriteProperty, {}},
                                               {L"Visible", MemberKind::ReadWriteProperty, {}}}) {
        // Started as a program it is the user's: shown, with the workbook /Open names open.
        visible_.show(stand_in::started_as_program());
        if (const auto path = stand_in::switch_value(L"Open")) {
            auto* workbook = new Workbook(*path, workbooks_, false);
            workbooks_.add(workbook, true);
            workbook->Release();
        }
    }
    ~Application() override { workbooks_.close_all(); }

protected:
    void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) override {
        if (member.name == L"Workbooks") {
            auto* workbooks = new Workbooks(this, workbooks_, settings_, visible_);
            stand_in::return_object(result, workbooks);
            workbooks->Release();
        } else if (member.name == L"ActiveWorkbook") {
            // Nothing (an empty object) when no workbook is open.
            stand_in::return_object(result, workbooks_.active);
        } else if (member.name == L"Quit") {
            if (stand_in::hangs_at_quit()) stand_in::wait_in_dialog("Excel.Application", "Quit");
            workbooks_.close_all();
            visible_.show(false);
            stand_in::request_quit();
        } else if (member.name == L"DisplayAlerts") {
            stand_in::invoke_flag_property(arguments, result, settings_.display_alerts);
        } else if (member.name == L"AskToUpdateLinks") {
            stand_in::invoke_flag_property(arguments, result, settings_.ask_to_update_links);
        } else if (member.name == L"EnableEvents") {
            stand_in::invoke_flag_property(arguments, result, settings_.enable_events);
        } else if (member.name == L"Visible") {
            visible_.invoke(arguments, result);
        } else {
            automation_security_.invoke(arguments, result);
        }
    }

private:
    OpenWorkbooks workbooks_;
    ExcelSettings settings_;
    stand_in::AutomationSecurityProperty automation_security_;
    stand_in::VisibleProperty visible_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    static const stand_in::ServerIdentity identity{L"Excel.Application", excel_class_id, "Excel.Application",
                                                   L"Excel stand-in for tests"};
    return stand_in::run_server(identity, [] { return static_cast<IDispatch*>(new Application()); });
}
