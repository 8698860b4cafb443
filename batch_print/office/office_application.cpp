#include "batch_print/office/office_application.h"

#include <optional>

#include "batch_print/office/core/office_servers.h"
#include "batch_print/run/core/print_failure.h"
#include "win32/com_error.h"
#include "win32/long_path.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

// Full names as the file system writes them out, so that a short (8.3) name matches.
std::wstring file_name_written_out(const std::wstring& name) { return win32::long_path(name); }

// Every file open in the application's collection of them, by full name.
std::vector<std::wstring> open_file_names(const InOffice& here, const OfficeObject& application,
                                          const std::wstring& collection) {
    const win32::com_ptr<IDispatch> files = win32::get_object_property(application.get(here), collection);
    const int count = win32::number_of(win32::get_property(files.get(), L"Count"), L"\"Count\"");
    std::vector<std::wstring> names;
    for (int index = 1; index <= count; ++index) {
        const win32::com_ptr<IDispatch> file = win32::item_of(files.get(), index);
        names.push_back(
            file_name_written_out(win32::text_of(win32::get_property(file.get(), L"FullName"), L"\"FullName\"")));
    }
    return names;
}

// The first installed server of the kind, created in an instance of its own. One that is not
// registered or whose program cannot be started gives way to the next; when none is left, the
// creation fails as for a class that is not registered. Any other failure is the entry's.
struct CreatedServer {
    OfficeInstance office;
    OfficeObject application;
};

CreatedServer create_first_installed(OfficeProgram kind, OfficeAttention attention) {
    for (const std::u16string_view prog_id : office_servers(kind)) {
        OfficeInstance office(kind);
        office.attend(attention);
        try {
            OfficeObject application = office.create(win32::wide(prog_id).c_str());
            return {std::move(office), std::move(application)};
        } catch (const win32::com_error& error) {
            if (!server_unavailable(static_cast<std::uint32_t>(error.result()))) throw;
        }
    }
    throw win32::com_error(L"no server of the kind is installed", REGDB_E_CLASSNOTREG);
}

void put_setting(OfficeInstance& office, const OfficeObject& application, const KeptSetting& setting) {
    office.call(
        OfficeCall::Other,
        [](const InOffice& here, const OfficeObject& object, const std::wstring& name, int value, bool boolean) {
            if (boolean)
                win32::put_property(object.get(here), name, value != 0);
            else
                win32::put_property(object.get(here), name, value);
        },
        application, setting.name, setting.value, setting.boolean);
}

// Puts back the settings, the last changed first. Failures are swallowed: the user's instance
// is left as well as it can be.
void put_back(OfficeInstance& office, const OfficeObject& application, std::vector<KeptSetting>& kept) noexcept {
    for (auto setting = kept.rbegin(); setting != kept.rend(); ++setting) {
        try {
            put_setting(office, application, *setting);
        } catch (...) {
            // The next one may still be put back.
        }
    }
    kept.clear();
}

// Sets the guards, each value read first and kept to be put back; a failure puts back what was
// set.
std::vector<KeptSetting> set_guards(OfficeInstance& office, const OfficeObject& application,
                                    const std::vector<KeptSetting>& guards) {
    std::vector<KeptSetting> kept;
    try {
        for (const KeptSetting& guard : guards) {
            KeptSetting before = guard;
            before.value = office.call(
                OfficeCall::Other,
                [](const InOffice& here, const OfficeObject& app, const std::wstring& name) {
                    return win32::number_of(win32::get_property(app.get(here), name, 0), L"a setting");
                },
                application, guard.name);
            kept.push_back(std::move(before));
            put_setting(office, application, guard);
        }
    } catch (...) {
        put_back(office, application, kept);
        throw;
    }
    return kept;
}

}  // namespace

OfficeApplication::OfficeApplication(OfficeProgram kind)
    : kind_(kind), files_(kind == OfficeProgram::Word ? L"Documents" : L"Workbooks"), office_(kind) {}

void OfficeApplication::create(const std::vector<KeptSetting>& guards) {
    const OfficeAttention attention = office_.attention();
    release();
    CreatedServer created = create_first_installed(kind_, attention);
    office_ = std::move(created.office);
    application_ = std::move(created.application);
    try {
        kept_ = set_guards(office_, application_, guards);
    } catch (...) {
        // An instance that would run a file's macros or ask questions opens nothing.
        try {
            if (office_.tools_own())
                office_.call(
                    OfficeCall::Other,
                    [](const InOffice& here, const OfficeObject& application) {
                        win32::call_method(application.get(here), L"Quit");
                    },
                    application_);
        } catch (...) {
            // The failure to set the guards is what the caller reports; this one adds nothing.
        }
        release();
        throw;
    }
}

std::optional<std::vector<std::u16string>> OfficeApplication::look_at_open_files() {
    std::optional<std::vector<std::u16string>> seen;
    try {
        seen.emplace();
        for (const std::wstring& name :
             office_.call(OfficeCall::Other, open_file_names, application_, std::wstring(files_)))
            seen->push_back(win32::u16(name));
    } catch (const win32::com_error&) {
        // Its files cannot be listed: they are unknown, and the instance is not shown to be the
        // tool's.
        seen.reset();
    }
    office_.saw_open_files(seen);
    return seen;
}

OfficeObject OfficeApplication::bind_file(const std::wstring& path, bool& users_file,
                                          const std::function<OfficeObject()>& open) {
    const std::wstring file = file_name_written_out(path);
    const std::u16string program = win32::u16(office_.program());
    const auto take_users = [&](const OfficeObject& open_already) {
        const bool saved = office_.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& object) {
                return win32::boolean_of(win32::get_property(object.get(here), L"Saved"), L"\"Saved\"");
            },
            open_already);
        if (!saved) throw PrintFailure(already_open_unsaved_reason(program));
        users_file = true;
        return open_already;
    };
    users_file = false;
    const auto before = look_at_open_files();
    if (const auto index = before ? find_open_file(*before, win32::u16(file)) : std::nullopt)
        return take_users(office_.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& application, const std::wstring& collection, int place) {
                return win32::item_of(win32::get_object_property(application.get(here), collection).get(), place);
            },
            application_, std::wstring(files_), static_cast<int>(*index) + 1));

    OfficeObject opened = open();
    const std::wstring returned = office_.call(
        OfficeCall::Other,
        [](const InOffice& here, const OfficeObject& object) {
            const win32::unique_variant name = win32::get_property(object.get(here), L"FullName");
            return name.get().vt == VT_BSTR && name.get().bstrVal ? std::wstring(name.get().bstrVal) : std::wstring();
        },
        opened);
    const auto after = look_at_open_files();
    const auto count = [](const auto& files) { return files ? std::optional(files->size()) : std::nullopt; };
    switch (opened_file(count(before), count(after), win32::u16(file_name_written_out(returned)), win32::u16(file))) {
        case OpenedFile::ToolsOwn: office_.holds(file); return opened;
        case OpenedFile::AlreadyOpen: return take_users(opened);
        case OpenedFile::NotTheFile: break;
    }
    office_.release(opened);
    throw PrintFailure(kNotTheFileReason);
}

bool OfficeApplication::holds(const std::wstring& path) const {
    return office_.holds_file(file_name_written_out(path));
}

void OfficeApplication::closed(const std::wstring& path) { office_.lets_go_of(file_name_written_out(path)); }

bool OfficeApplication::still_tools_own() {
    look_at_open_files();
    return office_.tools_own();
}

bool OfficeApplication::quit_or_leave(void (*quit)(const InOffice&, const OfficeObject&)) {
    if (!still_tools_own()) {
        leave();
        return false;
    }
    office_.call(OfficeCall::Other, quit, application_);
    return true;
}

void OfficeApplication::leave() noexcept {
    if (!application_) return;
    if (office_.answering()) put_back(office_, application_, kept_);
    try {
        if (office_.process().alive()) add_remark(left_in_users_hands_note(win32::u16(office_.program())));
    } catch (...) {
        // The remark is for the record only.
    }
    release();
}

void OfficeApplication::release() noexcept {
    office_.release(application_);
    office_.forget();
    kept_.clear();
}

std::u16string OfficeApplication::stand_in_program() const {
    return office_.office_itself() ? std::u16string() : win32::u16(office_.program());
}

void OfficeApplication::add_remark(std::u16string_view remark) {
    if (remarks_.find(remark) != std::u16string::npos) return;
    remarks_ += (remarks_.empty() ? u"" : u"；") + std::u16string(remark);
}

}  // namespace batch_print
