#pragma once
// The application object of one Office or WPS instance that the tool prints through, Word's and
// Excel's object models alike: created with the guards, the file bound in it for printing, and
// every act that can lose the user's work asked of the ownership policy first
// (batch_print/office/core/office_ownership.h): the tool quits an instance only while it is its
// own, and lets go of any other as it is, with the settings it changed put back.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/office/core/office_failure_reason.h"
#include "batch_print/office/core/office_ownership.h"
#include "batch_print/office/office_call.h"
#include "win32/com_dispatch.h"

namespace batch_print {

// An application setting the tool changes for its work, and the value it had before, put back
// when the tool lets go of an instance without quitting it.
struct KeptSetting {
    std::wstring name;
    int value = 0;
    bool boolean = false;
};

// Macros never run in the instances the tool prints through (msoAutomationSecurityForceDisable).
inline constexpr int kForceDisableMacros = 3;
// Nor do they show alerts (Word's wdAlertsNone; Excel's DisplayAlerts False).
inline constexpr int kWordAlertsNone = 0;

class OfficeApplication {
public:
    explicit OfficeApplication(OfficeProgram kind);
    OfficeApplication(const OfficeApplication&) = delete;
    OfficeApplication& operator=(const OfficeApplication&) = delete;
    // Lets go without telling the instance anything.
    ~OfficeApplication() { release(); }

    // Starts the first installed server of the kind (or takes the running instance a creation
    // hands back) and sets the guards on it, each value read first. A failure lets go of it.
    void create(const std::vector<KeptSetting>& guards);
    bool created() const { return static_cast<bool>(application_); }
    // The run whose stop and listener the following calls heed, the creation's included.
    void attend(OfficeAttention attention) noexcept { office_.attend(attention); }
    OfficeInstance& instance() { return office_; }
    const OfficeInstance& instance() const { return office_; }
    const OfficeObject& object() const { return application_; }

    // The file to print, as Office holds it. One the user has open already is taken as it stands
    // (users_file) when it has no unsaved changes, and fails the entry at once otherwise; else
    // open() opens it, and what it returns is taken only when it is a new file of that name, the
    // tool's own from then on. Raises PrintFailure for the user's file, or what the calls raise.
    OfficeObject bind_file(const std::wstring& path, bool& users_file, const std::function<OfficeObject()>& open);
    // Whether the file is one the tool opened here and holds: only such a file is closed or saved.
    bool holds(const std::wstring& path) const;
    // The tool's file was closed.
    void closed(const std::wstring& path);

    // A call with named arguments; where the program refuses names, the same call by position,
    // once, noted in the remarks. The work takes how to pass them as its last argument.
    template <typename Work, typename... Arguments>
    auto call_naming_arguments(OfficeCall kind, Work work, Arguments... arguments);

    // Quits the instance with quit(here, application) while it is still its own, its files looked
    // at again first, and returns true; else leaves it. Raises what the look or the quit raised.
    bool quit_or_leave(void (*quit)(const InOffice&, const OfficeObject&));
    // Whether it is still the tool's own, its files looked at again first.
    bool still_tools_own();
    // Lets go of it unquit: the settings put back, noted as left in the user's hands.
    void leave() noexcept;
    // Lets go of it without telling it anything.
    void release() noexcept;

    // The program's record name where it is not Word or Excel itself ("WPS 文字"), else empty.
    std::u16string stand_in_program() const;
    // What the record should know of how the last file was handled, joined by "；".
    const std::u16string& remarks() const { return remarks_; }
    void add_remark(std::u16string_view remark);
    void clear_remarks() { remarks_.clear(); }

private:
    // The full names of the files open in it (unknown when they cannot be listed), noted as what
    // the instance was last seen to hold.
    std::optional<std::vector<std::u16string>> look_at_open_files();

    OfficeProgram kind_;
    const wchar_t* files_;  // the collection of its files: "Documents", "Workbooks"
    OfficeInstance office_;
    OfficeObject application_;
    std::vector<KeptSetting> kept_;
    std::u16string remarks_;
};

template <typename Work, typename... Arguments>
auto OfficeApplication::call_naming_arguments(OfficeCall kind, Work work, Arguments... arguments) {
    try {
        return office_.call(kind, work, arguments..., win32::passing::by_name);
    } catch (const win32::named_arguments_refused&) {
        add_remark(kPassedByPositionNote);
        return office_.call(kind, work, arguments..., win32::passing::by_position);
    }
}

}  // namespace batch_print
