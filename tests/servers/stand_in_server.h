#pragma once
// What the Word and Excel stand-ins share: an IDispatch that answers by name for a fixed table
// of members and checks arguments as a type-library-driven server does, the call log, the
// process's lifetime (it ends once Quit was called and the last reference is gone), the
// busy-refusing message filter and self-registration under the programmatic identifier.
#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stand_in {

struct ServerIdentity {
    const wchar_t* prog_id;  // "Word.Application"
    CLSID class_id;          // the test class identifier
    const char* log_name;    // object name of the application in the log
    const wchar_t* description;
};

// A failed member call: what Invoke returns, the rgvarg index for puArgErr when it is about one
// argument, and for DISP_E_EXCEPTION the server's description and scode.
struct CallError {
    HRESULT result;
    std::optional<UINT> argument;
    std::wstring description;
    HRESULT scode = 0;
};

// The failure a real Office gives for a step that went wrong: DISP_E_EXCEPTION with a text.
[[noreturn]] void fail(const std::wstring& description, HRESULT scode = static_cast<HRESULT>(0x800A03EC));

// IndexedProperty: a property get that takes arguments (Excel's Workbooks.Item).
enum class MemberKind { Method, Property, ReadWriteProperty, IndexedProperty };

struct Member {
    std::wstring name;
    MemberKind kind;
    std::vector<std::wstring> parameters;  // in positional order; named arguments use these names
    size_t required = 0;                   // leading parameters that must be given
};

// The arguments of one call, by parameter position, checked like a real server checks them.
class Arguments {
public:
    Arguments(const Member& member, const DISPPARAMS& parameters, bool put);

    // Present and not left out.
    bool given(size_t index) const;
    // Given with a value: not left out or Empty.
    bool has_value(size_t index) const;
    // A boolean when given with a value.
    std::optional<bool> flag(size_t index) const;
    std::wstring text(size_t index) const;
    std::optional<bool> optional_boolean(size_t index) const;
    int integer(size_t index) const;
    // Any plain optional value: left out, empty, a boolean, a number or a text. A Null is a value
    // that no Boolean, number or text parameter takes: refused as a type mismatch, as a server
    // that converts its arguments to the parameters' types refuses it (VariantChangeType).
    void check_plain(size_t index) const;
    // The same for every parameter from index on.
    void check_plain_from(size_t index) const;

private:
    const VARIANT* value(size_t index) const;  // by-reference variants followed; nullptr when absent
    [[noreturn]] void mismatch(size_t index) const;

    std::vector<const VARIANT*> values_;
    std::vector<UINT> rgvarg_index_;
};

// The applications' Visible property. A visible application shows a window of its own, as
// Office does when the user works in it; started as a program it is visible from the start.
class VisibleProperty {
public:
    // A put sets it, showing or hiding the window; a get answers it.
    void invoke(const Arguments& arguments, VARIANT& result);
    void show(bool visible);
    bool visible() const { return visible_; }

private:
    bool visible_ = false;
    HWND window_ = nullptr;
};

// The applications' AutomationSecurity property (1 to 3; a started Office has 1, low).
class AutomationSecurityProperty {
public:
    // A put sets it (a value out of range fails like Office); a get answers it.
    void invoke(const Arguments& arguments, VARIANT& result);

private:
    int value_ = 1;
};

class DispatchObject : public IDispatch {
public:
    DispatchObject(std::string log_name, std::vector<Member> members);
    virtual ~DispatchObject();
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argument_error) override;

protected:
    // Carries out one member call; result stays VT_EMPTY for none. Raises CallError.
    virtual void invoke_member(const Member& member, const Arguments& arguments, VARIANT& result) = 0;

private:
    std::string log_name_;
    std::vector<Member> members_;
    LONG references_ = 1;
};

// Hands an object back as the call's result (the result gets its own reference).
void return_object(VARIANT& result, IDispatch* object);

// A collection's Count and Item (its members counted from 1): true when the member was one of
// these. Item of a place that is not there fails with the program's own text and code.
template <typename Object>
bool invoke_count_or_item(const Member& member, const Arguments& arguments, VARIANT& result,
                          const std::vector<Object*>& members, const std::wstring& no_such_item, HRESULT code) {
    if (member.name == L"Count") {
        result.vt = VT_I4;
        result.lVal = static_cast<LONG>(members.size());
        return true;
    }
    if (member.name != L"Item") return false;
    const int index = arguments.integer(0);
    if (index < 1 || static_cast<size_t>(index) > members.size()) fail(no_such_item, code);
    return_object(result, members[index - 1]);
    return true;
}

void log_event(const std::string& object, const std::string& kind, const std::string& member, unsigned long lcid,
               HRESULT result, std::vector<std::string> arguments = {});

// The application's Quit: the process ends once no reference to its objects is left.
void request_quit();

// The program: /RegServer, /UnregServer, -Embedding (started by COM: one application object for
// one client) or no switch (started as a program: its application object registered as running).
// /ProgID:name serves that identifier instead of the identity's own ("KWPS.Application"), under
// a class identifier of its own, in each of these: the stand-ins answer to any identifier they
// are registered under. Started as a program, /Shared also hands its one application object to
// every client that creates the class, as a suite that attaches its creations to the running
// instance does.
int run_server(const ServerIdentity& identity, const std::function<IDispatch*()>& create_application);

// The value of a switch "/Name:value" of the command line, or nothing.
std::optional<std::wstring> switch_value(const wchar_t* name);

// Started as a program (the user's own instance), not by COM.
bool started_as_program();

bool has_marker(const std::wstring& path, const wchar_t* marker);

// A real Office would add the file to the user's recent files: logged as a "recent-files"
// event of the open call.
void log_recent_file(const std::string& object, const std::wstring& path);

// A boolean property (DisplayAlerts, Saved and the like): a put sets it, a get answers it.
void invoke_flag_property(const Arguments& arguments, VARIANT& result, bool& value);

// A print out that takes 1.5 s, logged as a "slow" event as it begins; where
// OFFICE_STAND_IN_PRINT_UNTIL names an event, it lasts until the test sets that event.
void print_slowly(const std::string& object);

// As a real Office stuck in a dialog: shows a modal window (logged as a "dialog" event) and
// returns only when it is answered.
void wait_in_dialog(const std::string& object, const std::string& member);
// OFFICE_STAND_IN_HANG_QUIT=1: Quit waits in a dialog.
bool hangs_at_quit();
// A text result (FullName).
void return_text(VARIANT& result, const std::wstring& text);
bool file_exists(const std::wstring& path);
std::string utf8(const std::wstring& text);

}  // namespace stand_in
