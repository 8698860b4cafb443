/*
 * Runs a COM local server that poses as an Office program and logs what its clients do. run_server
 * picks the identity, handles the registration switches, then publishes either a class factory or
 * a running application object and pumps messages until it is time to end. Client calls enter
 * through DispatchObject, which finds the member, checks the kind of access, wraps the arguments,
 * lets the derived object act and logs the outcome. File-level state ties this together: the
 * served identity must be set before anything logs or registers, and the process quits once a quit
 * was requested and the count of live objects is 0.
 */
#include "tests/servers/stand_in_server.h"

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "office_log.h"
#include "win32/unique_handle.h"

namespace stand_in {
namespace {

// Both are posted to the main thread without a window, so the loop in run_server recognises them
// by a null window handle. The first says the live count reached 0, the second that a quit was
// requested.
constexpr UINT check_exit_message = WM_APP + 1;
constexpr UINT release_running_message = WM_APP + 2;

// Counts DispatchObject instances and the locks taken through LockServer together; either kind
// keeps the process alive after a quit was requested.
LONG live_objects = 0;
DWORD shown_cookie = 0;  // a created object registered as running (OFFICE_STAND_IN_SHOW_CREATED)
bool quit_requested = false;
DWORD main_thread = 0;
// Points at the identity being served. run_server sets it first, because logging, registration and
// error reports read it without a null check.
const ServerIdentity* server = nullptr;

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 1024);
    // For a value that does not fit, Windows returns the size needed, which is 1024 or more here;
    // such a value is treated like an unset one.
    return length && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

std::string hresult_text(HRESULT result) {
    if (SUCCEEDED(result)) return "ok";
    char text[16];
    // The text takes ten characters and a terminator, so 16 is enough: DISP_E_TYPEMISMATCH becomes
    // 0x80020005.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// Writes the type in front of the value, so a test can tell how an argument was passed and not
// just what it was. A trailing & marks a reference, and a reference to a VARIANT is followed to
// what it holds: VARIANT&:I4:5. Types without a case appear by number, so a VT_I4 by reference is
// VT=16387 (16384 + 3).
std::string describe(const VARIANT& value) {
    switch (value.vt) {
        case VT_BSTR: return "BSTR:" + utf8(value.bstrVal ? value.bstrVal : L"");
        case VT_BSTR | VT_BYREF: return "BSTR&:" + utf8(value.pbstrVal && *value.pbstrVal ? *value.pbstrVal : L"");
        case VT_VARIANT | VT_BYREF: return "VARIANT&:" + (value.pvarVal ? describe(*value.pvarVal) : "");
        case VT_I2: return "I2:" + std::to_string(value.iVal);
        case VT_I4: return "I4:" + std::to_string(value.lVal);
        case VT_BOOL: return std::string("BOOL:") + (value.boolVal ? "true" : "false");
        case VT_NULL: return "NULL";
        case VT_EMPTY: return "EMPTY";
        case VT_DISPATCH: return "DISPATCH";
        case VT_ERROR: return value.scode == DISP_E_PARAMNOTFOUND ? "OMITTED" : "ERROR:" + hresult_text(value.scode);
        default: return "VT=" + std::to_string(value.vt);
    }
}

// Positional arguments in their natural order, then the named ones by name.
std::vector<std::string> describe(const Member* member, const DISPPARAMS& parameters, bool put) {
    std::vector<std::string> texts;
    const UINT named = parameters.cNamedArgs;
    // COM stores the named arguments first and the positional ones after them in reverse. With
    // three arguments of which one is named, this takes rgvarg[2] and then rgvarg[1], leaving
    // rgvarg[0] to the next loop.
    for (UINT i = parameters.cArgs; i > named; --i) texts.push_back(describe(parameters.rgvarg[i - 1]));
    for (UINT i = 0; i < named; ++i) {
        const DISPID id = parameters.rgdispidNamedArgs[i];
        // Remains as the name when the identifier matches no parameter of the member, so a call
        // that is about to be refused can still be logged.
        std::string name = "#" + std::to_string(id);
        if (put && id == DISPID_PROPERTYPUT) {
            texts.push_back(describe(parameters.rgvarg[i]));
            continue;
        }
        if (member && id >= 0 && static_cast<size_t>(id) < member->parameters.size())
            name = utf8(member->parameters[id]);
        texts.push_back(name + "=" + describe(parameters.rgvarg[i]));
    }
    return texts;
}

bool same_name(const std::wstring& a, const wchar_t* b) { return ::_wcsicmp(a.c_str(), b) == 0; }

// OFFICE_STAND_IN_NAMED_ARGUMENTS: "unknown" (no argument name is known: DISP_E_UNKNOWNNAME from
// GetIDsOfNames) or "refused" (a call with named arguments: DISP_E_NONAMEDARGS), as a program
// that takes its arguments by position only.
bool argument_names_unknown() { return environment(L"OFFICE_STAND_IN_NAMED_ARGUMENTS") == L"unknown"; }
bool named_arguments_refused() { return environment(L"OFFICE_STAND_IN_NAMED_ARGUMENTS") == L"refused"; }

// Only posts a message when the count falls to 0; the loop in run_server decides about ending.
// That way the process does not exit in the middle of the Release call that dropped the last
// object.
void object_released() {
    if (::InterlockedDecrement(&live_objects) == 0 && main_thread)
        ::PostThreadMessageW(main_thread, check_exit_message, 0, 0);
}

// Refuses the first n Invoke calls as a busy Office does.
class BusyFilter final : public IMessageFilter {
public:
    explicit BusyFilter(int refusals) : refusals_(refusals) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IMessageFilter) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, because the filter is a local variable of run_server: its scope ends its life,
    // not its references.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO info) override {
        // Counted from 0: three methods of IUnknown, then GetTypeInfoCount (3), GetTypeInfo (4),
        // GetIDsOfNames (5) and Invoke (6).
        constexpr WORD invoke_method = 6;  // IDispatch::Invoke in the interface's method table
        // Look-ups of names and calls on other interfaces pass without using up a refusal. With a
        // count of 2, the first two Invoke calls are rejected and logged, and the third is
        // handled.
        if (refusals_ > 0 && info && info->iid == IID_IDispatch && info->wMethod == invoke_method) {
            --refusals_;
            log_event(server->log_name, "reject", "Invoke", 0, RPC_E_CALL_REJECTED);
            return SERVERCALL_REJECTED;
        }
        return SERVERCALL_ISHANDLED;
    }
    // -1 cancels a rejected outgoing call at once instead of retrying it.
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return static_cast<DWORD>(-1); }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }

private:
    int refusals_;
};

// Hands out application objects through the function it is given, which makes a new one or returns
// a shared one. Its reference counts are fixed like those of BusyFilter, as both factories are
// locals of run_server.
class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(const std::function<IDispatch*()>& create) : create_(create) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override {
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // The function must return a reference that this method owns. QueryInterface below adds
        // the client's own, and the Release after it gives up the first, so a client asking for an
        // unsupported interface leaves no stray reference.
        IDispatch* application = create_();
        // OFFICE_STAND_IN_SHOW_CREATED=1: the object made for COM's client is registered as running
        // too, so a test can reach it as the user would, through the same instance.
        if (!shown_cookie && environment(L"OFFICE_STAND_IN_SHOW_CREATED") == L"1")
            ::RegisterActiveObject(application, server->class_id, ACTIVEOBJECT_STRONG, &shown_cookie);
        const HRESULT result = application->QueryInterface(id, object);
        application->Release();
        return result;
    }
    // A lock counts as a live object, and unlocking goes through object_released so that dropping
    // the last lock also wakes the exit check.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            ::InterlockedIncrement(&live_objects);
        else
            object_released();
        return S_OK;
    }

private:
    std::function<IDispatch*()> create_;
};

std::wstring class_key() {
    wchar_t text[64];
    ::StringFromGUID2(server->class_id, text, 64);
    return std::wstring(L"CLSID\\") + text;
}

// The value of a switch "/Name:value", or nothing.
std::optional<std::wstring> find_switch_value(const wchar_t* name) {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const std::wstring prefix = std::wstring(name) + L":";
    std::optional<std::wstring> found;
    // Starts at 1 to skip the program's path. Names are compared without regard to case, and when
    // a switch is repeated the last one wins.
    for (int i = 1; i < count; ++i) {
        const wchar_t* argument = arguments[i];
        if (*argument == L'-' || *argument == L'/') ++argument;
        if (::_wcsnicmp(argument, prefix.c_str(), prefix.size()) == 0) found = argument + prefix.size();
    }
    ::LocalFree(arguments);
    return found;
}

// The registry view the registration goes to: /View:32 the 32-bit one, else the 64-bit one.
REGSAM registry_view() { return find_switch_value(L"View") == L"32" ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

bool has_switch(const wchar_t* name) {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    bool found = false;
    for (int i = 1; i < count; ++i) {
        const wchar_t* argument = arguments[i];
        if (*argument == L'-' || *argument == L'/') ++argument;
        // Compares the whole argument, so /ProgID:Name does not count as the switch ProgID;
        // find_switch_value is for those. Either prefix is accepted, because COM starts a server
        // with -Embedding while the tests write /RegServer.
        if (::_wcsicmp(argument, name) == 0) found = true;
    }
    ::LocalFree(arguments);
    return found;
}

// Where a per-user install registers its classes.
const std::wstring user_classes = L"Software\\Classes\\";

// Sets the default value of a key, creating the key and its parents when they are missing. A
// failure is not reported here; register_server finds out about the identifier by looking it up at
// the end. A view of 0 leaves the choice of registry view to Windows.
void set_value(REGSAM view, const std::wstring& key, const std::wstring& value, HKEY root = HKEY_CLASSES_ROOT) {
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return;
    ::RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(opened);
}

// Empties the key first and then deletes it, because RegDeleteKeyExW refuses a key that still has
// subkeys. A key that cannot be opened, such as one that was never registered, is passed over.
void delete_tree(REGSAM view, const std::wstring& key, HKEY root = HKEY_CLASSES_ROOT) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &opened) != ERROR_SUCCESS) return;
    ::RegDeleteTreeW(opened, nullptr);
    ::RegCloseKey(opened);
    ::RegDeleteKeyExW(root, key.c_str(), view, 0);
}

int unregister_server() {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        delete_tree(view, server->prog_id);
        delete_tree(view, class_key());
    }
    delete_tree(0, user_classes + server->prog_id, HKEY_CURRENT_USER);
    delete_tree(0, user_classes + class_key(), HKEY_CURRENT_USER);
    return 0;
}

// HKEY_CLASSES_ROOT: under Wine that is the machine's classes, which COM reads. The class is
// registered in one view only (/View:32: the 32-bit one, as a 32-bit Office on 64-bit Windows),
// its programmatic identifier in both, as Windows shares it between them;
// /Via:"launcher.exe" registers a launcher program that starts the stand-in and ends. /User
// registers the identifier in the user's own classes only, as per-user installs do, with a class
// key there that has no server entry: the machine's class serves.
int register_server() {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t id[64];
    ::StringFromGUID2(server->class_id, id, 64);
    // Removing earlier entries first keeps a single way of registration in force: changing from
    // the 64-bit to the 32-bit view would otherwise leave both.
    unregister_server();
    const REGSAM view = registry_view();
    std::wstring command = L"\"" + std::wstring(path) + L"\"";
    if (const auto launcher = find_switch_value(L"Via")) command = L"\"" + *launcher + L"\" " + command;
    // The class identifier is derived from this name at startup, so the process COM starts needs
    // the same switch. Without it, the process would register its own class and the client would
    // wait for another.
    if (find_switch_value(L"ProgID")) command += L" /ProgID:" + std::wstring(server->prog_id);
    if (has_switch(L"User")) {
        set_value(0, user_classes + server->prog_id, server->description, HKEY_CURRENT_USER);
        set_value(0, user_classes + server->prog_id + L"\\CLSID", id, HKEY_CURRENT_USER);
        set_value(0, user_classes + class_key() + L"\\ProgID", server->prog_id, HKEY_CURRENT_USER);
        // The server entry goes to the machine's class, because the user's class key has none. No
        // programmatic identifier is written to the machine's classes in this branch, which leaves
        // the user's entry as the one that leads here.
        set_value(view, class_key(), server->description);
        set_value(view, class_key() + L"\\LocalServer32", command);
        return 0;
    }
    // The programmatic identifier is shared by both views on Windows; the class is not.
    for (const REGSAM prog_id_view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        set_value(prog_id_view, server->prog_id, server->description);
        set_value(prog_id_view, std::wstring(server->prog_id) + L"\\CLSID", id);
    }
    set_value(view, class_key(), server->description);
    set_value(view, class_key() + L"\\ProgID", server->prog_id);
    set_value(view, class_key() + L"\\LocalServer32", command);
    // Looks the identifier up as a client would: the exit code is 0 only when it resolves to the
    // class just registered.
    CLSID found{};
    return SUCCEEDED(::CLSIDFromProgID(server->prog_id, &found)) && found == server->class_id ? 0 : 1;
}

// The identity served: the program's own, or the one /ProgID names under a class of its own
// (the own class identifier with the name's hash folded into its first field).
const ServerIdentity& served_identity(const ServerIdentity& own) {
    // Static, because served.prog_id points into this string and run_server keeps using the
    // identity for the rest of the process.
    static std::wstring prog_id;
    static ServerIdentity served;
    const auto named = find_switch_value(L"ProgID");
    // Returning own itself matters: run_server compares addresses to learn whether another
    // identity is served.
    if (!named || ::_wcsicmp(named->c_str(), own.prog_id) == 0) return own;
    prog_id = *named;
    served = own;
    served.prog_id = prog_id.c_str();
    unsigned long hash = 2166136261u;
    // Lower case before hashing, so KWPS.Application and kwps.application give the same class. The
    // multiplication wraps at 32 bits, as unsigned long has that size on Windows, so registration
    // and later starts compute the same value.
    for (const wchar_t c : prog_id) hash = (hash ^ static_cast<unsigned long>(::towlower(c))) * 16777619u;
    served.class_id.Data1 ^= hash;
    return served;
}

bool embedded = false;

// Logs the exit and ends the process, without uninitialising COM: under Wine a stand-in that had
// logged its exit sometimes never ended, stuck in tearing down an apartment that clients had just
// called.
[[noreturn]] void end_process(const char* reason) {
    log_event(server->log_name, "exit", reason, 0, S_OK);
    ::ExitProcess(0);
}

// Runs on a thread of its own, so it can end the process while the main thread is blocked. The
// delay travels in the pointer argument itself, which leaves no memory to free.
DWORD WINAPI end_when_stuck(void* delay_ms) {
    ::Sleep(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(delay_ms)));
    end_process("timeout");
}

}  // namespace

std::optional<std::wstring> switch_value(const wchar_t* name) { return find_switch_value(name); }

// Meaningful once run_server has read the switches, which it does before it creates an application
// object.
bool started_as_program() { return !embedded; }

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call measures and the second converts. The length is passed explicitly, so the
    // result holds no terminating null; empty text returns earlier because Windows rejects a
    // length of 0.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

bool has_marker(const std::wstring& path, const wchar_t* marker) { return path.find(marker) != std::wstring::npos; }

void print_slowly(const std::string& object) {
    // Logged before the wait, so a test can see that printing has begun while the call is still
    // open.
    log_event(object, "slow", "PrintOut", 0, S_OK);
    const std::wstring until = environment(L"OFFICE_STAND_IN_PRINT_UNTIL");
    if (until.empty()) {
        ::Sleep(1500);  // the stand-in's work, not a wait for something
        return;
    }
    // The test must create the event before the print starts. If no event of that name can be
    // opened, the print returns at once instead of waiting forever.
    const win32::unique_handle released(::OpenEventW(SYNCHRONIZE, FALSE, until.c_str()));
    if (released) ::WaitForSingleObject(released.get(), INFINITE);
}

// Blocks the calling member until the box is answered, so the log entry is written first. A box
// left open is ended by the thread run_server starts for that case.
void wait_in_dialog(const std::string& object, const std::string& member) {
    log_event(object, "dialog", member, 0, S_OK);
    ::MessageBoxW(nullptr, L"The stand-in waits for an answer.", server->description, MB_OK | MB_SETFOREGROUND);
}

void log_recent_file(const std::string& object, const std::wstring& path) {
    log_event(object, "recent-files", "Open", 0, S_OK, {utf8(path)});
}

// Serves both directions of a boolean property: a put arrives with its value as argument 0, a get
// with no argument. A value of the wrong type throws before the assignment, so the flag keeps its
// old state.
void invoke_flag_property(const Arguments& arguments, VARIANT& result, bool& value) {
    if (arguments.given(0)) {
        value = arguments.optional_boolean(0).value_or(value);
    } else {
        result.vt = VT_BOOL;
        result.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

bool hangs_at_quit() { return environment(L"OFFICE_STAND_IN_HANG_QUIT") == L"1"; }

bool file_exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Does not return. DispatchObject::Invoke catches the error and passes the description and scode
// to the client in EXCEPINFO, with DISP_E_EXCEPTION as the result of the call.
void fail(const std::wstring& description, HRESULT scode) {
    throw CallError{DISP_E_EXCEPTION, std::nullopt, description, scode};
}

void log_event(const std::string& object, const std::string& kind, const std::string& member, unsigned long lcid,
               HRESULT result, std::vector<std::string> arguments) {
    const std::wstring path = environment(L"OFFICE_STAND_IN_LOG");
    if (path.empty()) return;
    office_stand_ins::LogEntry entry;
    entry.pid = ::GetCurrentProcessId();
    entry.object = object;
    entry.kind = kind;
    entry.member = member;
    entry.lcid = lcid;
    entry.result = hresult_text(result);
    entry.arguments = std::move(arguments);
    const std::string line = office_stand_ins::format_log_line(entry);
    // Appending only: each line lands whole at the end, also with several stand-ins writing.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
}

// Records the wish and leaves the work to the message loop, so the application object is not
// released from within the call that asked to quit. The process goes on while clients still hold
// objects.
void request_quit() {
    quit_requested = true;
    ::PostThreadMessageW(main_thread, release_running_message, 0, 0);
}

void return_object(VARIANT& result, IDispatch* object) {
    ::VariantClear(&result);
    result.vt = VT_DISPATCH;
    result.pdispVal = object;
    // The result takes a reference of its own and the caller keeps the one it has. A null object
    // is returned as a VT_DISPATCH holding null.
    if (object) object->AddRef();
}

// ---- arguments ----

Arguments::Arguments(const Member& member, const DISPPARAMS& parameters, bool put)
    : values_(member.parameters.size(), nullptr), rgvarg_index_(member.parameters.size(), 0) {
    // A put carries its new value in rgvarg[0] under the name DISPID_PROPERTYPUT. The slots are
    // replaced by a single one, since a property need not declare parameters, and its value is
    // then read as argument 0.
    if (put) {
        values_.assign(1, &parameters.rgvarg[0]);
        rgvarg_index_.assign(1, 0);
        return;
    }
    const UINT named = parameters.cNamedArgs;
    const UINT positional = parameters.cArgs - named;
    // Checked before the loops, since they write to slots sized by the declared parameters.
    if (parameters.cArgs > member.parameters.size()) throw CallError{DISP_E_BADPARAMCOUNT, std::nullopt, {}};
    for (UINT i = 0; i < positional; ++i) {
        // With three arguments of which one is named, two are positional: parameter 0 comes from
        // rgvarg[2] and parameter 1 from rgvarg[1].
        const UINT index = parameters.cArgs - 1 - i;  // rgvarg holds the positional ones last to first
        values_[i] = &parameters.rgvarg[index];
        rgvarg_index_[i] = index;
    }
    for (UINT i = 0; i < named; ++i) {
        const DISPID id = parameters.rgdispidNamedArgs[i];
        // Refuses a name outside the parameters and one whose slot is already filled, by position
        // or by an earlier name. The error carries i, the place in rgvarg that the client gets
        // back.
        if (id < 0 || static_cast<size_t>(id) >= values_.size() || values_[id])
            throw CallError{DISP_E_PARAMNOTFOUND, i, {}};
        values_[id] = &parameters.rgvarg[i];
        rgvarg_index_[id] = i;
    }
    // Goes through given, so a required argument passed as the omitted marker is refused like one
    // that was not passed.
    for (size_t i = 0; i < member.required; ++i)
        if (!given(i)) throw CallError{DISP_E_PARAMNOTOPTIONAL, std::nullopt, {}};
}

// The common way to read an argument: null means absent, whether the slot is empty, the index is
// out of range or the client sent the omitted marker. A reference to a VARIANT is followed one
// level first, so the marker is also found behind it.
const VARIANT* Arguments::value(size_t index) const {
    if (index >= values_.size() || !values_[index]) return nullptr;
    const VARIANT* value = values_[index];
    if (value->vt == (VT_VARIANT | VT_BYREF)) value = value->pvarVal;
    if (value->vt == VT_ERROR && value->scode == DISP_E_PARAMNOTFOUND) return nullptr;
    return value;
}

bool Arguments::given(size_t index) const { return value(index) != nullptr; }

// Stricter than given: an argument passed as VT_EMPTY was given but has no value.
bool Arguments::has_value(size_t index) const {
    const VARIANT* v = value(index);
    return v && v->vt != VT_EMPTY;
}

std::optional<bool> Arguments::flag(size_t index) const {
    // An empty argument yields nothing here, whereas optional_boolean alone would throw a type
    // mismatch for it.
    return has_value(index) ? optional_boolean(index) : std::nullopt;
}

// Throws with the place in rgvarg rather than the parameter's number, as COM expects: for two
// positional arguments, parameter 0 is reported as 1.
void Arguments::mismatch(size_t index) const { throw CallError{DISP_E_TYPEMISMATCH, rgvarg_index_[index], {}}; }

std::wstring Arguments::text(size_t index) const {
    const VARIANT* v = value(index);
    if (!v) throw CallError{DISP_E_PARAMNOTOPTIONAL, std::nullopt, {}};
    // A null BSTR is a valid empty string in COM, so it is read as one and not refused.
    if (v->vt == VT_BSTR) return v->bstrVal ? v->bstrVal : L"";
    if (v->vt == (VT_BSTR | VT_BYREF) && v->pbstrVal) return *v->pbstrVal ? *v->pbstrVal : L"";
    mismatch(index);
}

// Accepts integers as well, where a value other than 0 is true, so both 1 and -1 count. An absent
// argument gives nothing, while an unsuitable type throws.
std::optional<bool> Arguments::optional_boolean(size_t index) const {
    const VARIANT* v = value(index);
    if (!v) return std::nullopt;
    switch (v->vt) {
        case VT_BOOL: return v->boolVal != VARIANT_FALSE;
        case VT_I2: return v->iVal != 0;
        case VT_I4: return v->lVal != 0;
        case VT_BOOL | VT_BYREF: return *v->pboolVal != VARIANT_FALSE;
        default: mismatch(index);
    }
}

int Arguments::integer(size_t index) const {
    const VARIANT* v = value(index);
    if (!v) throw CallError{DISP_E_PARAMNOTOPTIONAL, std::nullopt, {}};
    switch (v->vt) {
        case VT_I2: return v->iVal;
        case VT_I4: return v->lVal;
        case VT_I4 | VT_BYREF: return *v->plVal;
        default: mismatch(index);
    }
}

void Arguments::check_plain(size_t index) const {
    const VARIANT* v = value(index);
    if (!v) return;
    // Dropping the reference bit lets one list cover values and references alike. Objects, arrays
    // and VT_NULL fall to the mismatch, while an absent argument has already passed.
    switch (v->vt & ~VT_BYREF) {
        case VT_EMPTY:
        case VT_BOOL:
        case VT_I2:
        case VT_I4:
        case VT_BSTR: return;
        default: mismatch(index);
    }
}

// Lets a member check the types of its trailing parameters without reading their values.
void Arguments::check_plain_from(size_t index) const {
    for (size_t i = index; i < values_.size(); ++i) check_plain(i);
}

// ---- objects ----

LRESULT CALLBACK application_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void VisibleProperty::show(bool visible) {
    visible_ = visible;
    // The window is made the first time the application is shown and is then kept, so hiding and
    // showing again reuse the same one. An application that was never shown has no window to hide.
    if (visible && !window_) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = application_window_procedure;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"StandInApplicationWindow";
        ::RegisterClassW(&window_class);
        window_ = ::CreateWindowExW(0, window_class.lpszClassName, server->description, WS_OVERLAPPEDWINDOW, 100, 100,
                                    400, 300, nullptr, nullptr, window_class.hInstance, nullptr);
    }
    // Shown without being activated, so the keyboard focus stays where it was.
    if (window_) ::ShowWindow(window_, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void VisibleProperty::invoke(const Arguments& arguments, VARIANT& result) {
    if (arguments.given(0)) {
        show(arguments.optional_boolean(0).value_or(visible_));
    } else {
        result.vt = VT_BOOL;
        result.boolVal = visible_ ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

void return_text(VARIANT& result, const std::wstring& text) {
    ::VariantClear(&result);
    result.vt = VT_BSTR;
    // The new string belongs to the result: Invoke hands it to the client, or frees it when the
    // client wants none.
    result.bstrVal = ::SysAllocString(text.c_str());
}

void AutomationSecurityProperty::invoke(const Arguments& arguments, VARIANT& result) {
    if (arguments.given(0)) {
        const int value = arguments.integer(0);
        // Checked before storing, so a refused value leaves the previous setting in place.
        if (value < 1 || value > 3) fail(L"The value is out of range.", E_INVALIDARG);
        value_ = value;
    } else {
        result.vt = VT_I4;
        result.lVal = value_;
    }
}

// Being constructed is what counts an object as live, and the destructor takes it off again, so
// derived objects need no bookkeeping of their own for the exit check.
DispatchObject::DispatchObject(std::string log_name, std::vector<Member> members)
    : log_name_(std::move(log_name)), members_(std::move(members)) {
    ::InterlockedIncrement(&live_objects);
}

DispatchObject::~DispatchObject() { object_released(); }

HRESULT STDMETHODCALLTYPE DispatchObject::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DispatchObject::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE DispatchObject::Release() {
    // The count is kept in a local, because the object is gone after the delete and its field must
    // not be read.
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE DispatchObject::GetTypeInfoCount(UINT* count) {
    // No type information is offered, which makes clients look members up by name, and those
    // look-ups are logged.
    if (count) *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

// Maps a member's name to its place in the list plus 1, so the third member gets 3, and the names
// after it to parameter places counted from 0. Invoke and Arguments rely on these two schemes.
HRESULT STDMETHODCALLTYPE DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Filled in advance, so names that are not found read DISPID_UNKNOWN. One unknown argument
    // makes the whole result an error, but the others are still resolved.
    std::fill(ids, ids + count, DISPID_UNKNOWN);
    const auto member =
        std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return same_name(m.name, names[0]); });
    HRESULT result = S_OK;
    if (member == members_.end()) {
        result = DISP_E_UNKNOWNNAME;
    } else {
        ids[0] = static_cast<DISPID>(member - members_.begin()) + 1;
        for (UINT i = 1; i < count; ++i) {
            const auto& parameters = member->parameters;
            const auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                                [&](const std::wstring& p) { return same_name(p, names[i]); });
            if (parameter == parameters.end() || argument_names_unknown())
                result = DISP_E_UNKNOWNNAME;
            else
                ids[i] = static_cast<DISPID>(parameter - parameters.begin());
        }
    }
    std::vector<std::string> further;
    for (UINT i = 1; i < count; ++i) further.push_back(utf8(names[i]));
    log_event(log_name_, "names", utf8(names[0]), 0, result, further);
    return result;
}

HRESULT STDMETHODCALLTYPE DispatchObject::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* parameters,
                                                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) {
    if (!parameters) return E_INVALIDARG;
    // Undoes the + 1 of GetIDsOfNames: valid identifiers run from 1 to the number of members.
    // There is no member name to log here, so the number is written.
    if (id < 1 || static_cast<size_t>(id) > members_.size()) {
        log_event(log_name_, "call", "#" + std::to_string(id), lcid, DISP_E_MEMBERNOTFOUND);
        return DISP_E_MEMBERNOTFOUND;
    }
    const Member& member = members_[id - 1];
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // Decided by the access for a put and by the member otherwise, so a method is logged as a call
    // even if the client asked for it as a property.
    const char* kind = put ? "put" : member.kind == MemberKind::Method ? "call" : "get";

    VARIANT value;
    ::VariantInit(&value);
    HRESULT outcome = S_OK;
    try {
        if (!put && parameters->cNamedArgs > 0 && named_arguments_refused())
            throw CallError{DISP_E_NONAMEDARGS, std::nullopt, {}};
        // The same rules as a dispatch driven by a type library: the kind of access must fit the
        // member, a property get takes no arguments, a put takes exactly its value.
        if (put) {
            if (member.kind != MemberKind::ReadWriteProperty) throw CallError{DISP_E_MEMBERNOTFOUND, std::nullopt, {}};
            // COM marks the value of a put as a named argument with a reserved identifier, so
            // exactly one argument, named that way, is expected.
            if (parameters->cArgs != 1 || parameters->cNamedArgs != 1 ||
                parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                throw CallError{DISP_E_BADPARAMCOUNT, std::nullopt, {}};
        } else if (member.kind == MemberKind::Method) {
            // Tests the bit instead of comparing the flags, because clients may combine
            // DISPATCH_METHOD with DISPATCH_PROPERTYGET when they cannot tell which applies.
            if (!(flags & DISPATCH_METHOD)) throw CallError{DISP_E_MEMBERNOTFOUND, std::nullopt, {}};
        } else if (member.kind == MemberKind::IndexedProperty) {
            if (!(flags & DISPATCH_PROPERTYGET)) throw CallError{DISP_E_MEMBERNOTFOUND, std::nullopt, {}};
        } else {
            if (!(flags & DISPATCH_PROPERTYGET)) throw CallError{DISP_E_MEMBERNOTFOUND, std::nullopt, {}};
            if (parameters->cArgs != 0) throw CallError{DISP_E_BADPARAMCOUNT, std::nullopt, {}};
        }
        // Built inside the try block, so a wrong count or a missing argument is reported and
        // logged like an error from the member itself.
        const Arguments arguments(member, *parameters, put);
        invoke_member(member, arguments, value);
    } catch (const CallError& error) {
        outcome = error.result;
        // Set only for errors tied to one argument; otherwise the client's variable is left as it
        // was.
        if (error.argument && argument_error) *argument_error = *error.argument;
        if (error.result == DISP_E_EXCEPTION && exception) {
            *exception = EXCEPINFO{};
            exception->scode = error.scode;
            // Both strings pass to the client, which frees them.
            exception->bstrSource = ::SysAllocString(server->prog_id);
            exception->bstrDescription = ::SysAllocString(error.description.c_str());
        }
        ::VariantClear(&value);
    }
    // Written after the member has run, to include its outcome. Events logged during the call,
    // such as a dialog or a slow print, therefore come before its own line.
    log_event(log_name_, kind, utf8(member.name), lcid, outcome, describe(&member, *parameters, put));
    // A plain copy that moves ownership to the client, so value is not cleared on this path.
    // Without a result to fill, or after a failure, it is cleared here.
    if (result && SUCCEEDED(outcome))
        *result = value;
    else
        ::VariantClear(&value);
    return outcome;
}

// ---- the program ----

int run_server(const ServerIdentity& own_identity, const std::function<IDispatch*()>& create_application) {
    const ServerIdentity& identity = served_identity(own_identity);
    server = &identity;
    main_thread = ::GetCurrentThreadId();
    if (has_switch(L"RegServer")) return register_server();
    if (has_switch(L"UnregServer")) return unregister_server();

    const bool embedding = has_switch(L"Embedding");
    embedded = embedding;
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for posted messages
    std::vector<std::string> served;
    // A different address means that /ProgID chose another identity, whose name is then added to
    // the start entry.
    if (&identity != &own_identity) served.push_back(utf8(identity.prog_id));
    log_event(identity.log_name, "start", embedding ? "embedding" : "running", 0, S_OK, served);

    // An unset variable converts to 0, so no call is refused.
    BusyFilter busy(_wtoi(environment(L"OFFICE_STAND_IN_BUSY").c_str()));
    ::CoRegisterMessageFilter(&busy, nullptr);

    ClassFactory factory(create_application);
    DWORD class_cookie = 0;
    IDispatch* running = nullptr;
    // Every creation gets the running application object.
    ClassFactory shared_factory([&running] {
        // CreateInstance releases what it receives, so the shared object needs an extra reference
        // for each creation.
        running->AddRef();
        return running;
    });
    DWORD running_cookie = 0;
    if (embedding) {
        // Single use: the next client to ask for this class gets a new process.
        ::CoRegisterClassObject(identity.class_id, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &class_cookie);
    } else {
        // This reference belongs to run_server and keeps the application alive without clients
        // until the loop below gives it up.
        running = create_application();
        // Strong: under Wine a weak registration gives an empty object to every look-up after
        // the first client let go of it. The registration is revoked at Quit either way.
        ::RegisterActiveObject(running, identity.class_id, ACTIVEOBJECT_STRONG, &running_cookie);
        if (has_switch(L"Shared"))
            ::CoRegisterClassObject(identity.class_id, &shared_factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                    &class_cookie);
    }
    // A launcher that started this process, or a test that started it as the user's, waits for
    // this (stand_in_launcher.cpp, office_stand_ins.h).
    const std::wstring registered = L"OfficeStandInRegistered-" + std::to_wstring(::GetCurrentProcessId());
    // The event exists only when another process created it to wait for this one, so failing to
    // open it is normal. It is signalled after the registrations, so the waiter can use them at
    // once.
    if (HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, registered.c_str())) {
        ::SetEvent(event);
        ::CloseHandle(event);
    }

    // A stand-in nobody quits still ends, so a failed test leaves no process for long.
    const std::wstring lifetime_text = environment(L"OFFICE_STAND_IN_LIFETIME");
    // 120 seconds unless the environment sets another number: 120 * 1000 gives 120000 ms, and the
    // thread below steps in at 125000 ms.
    const UINT lifetime_ms = (lifetime_text.empty() ? 120 : _wtoi(lifetime_text.c_str())) * 1000;
    const UINT_PTR lifetime = ::SetTimer(nullptr, 0, lifetime_ms, nullptr);
    // A dialog's own message loop never hands the timer to the loop below: one still waiting
    // in a dialog a little after its lifetime ends all the same.
    ::CloseHandle(
        ::CreateThread(nullptr, 0, end_when_stuck, reinterpret_cast<void*>(UINT_PTR{lifetime_ms + 5000}), 0, nullptr));

    // Also the reason logged when WM_QUIT ends the loop, as GetMessageW then returns 0.
    const char* reason = "quit";
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == WM_TIMER && message.wParam == lifetime) {
            reason = "timeout";
            break;
        }
        // A created object that was registered as running is held by a strong registration, so it
        // could not reach a count of 0 until this revocation.
        if (message.hwnd == nullptr && message.message == release_running_message && shown_cookie) {
            ::RevokeActiveObject(shown_cookie, nullptr);
            shown_cookie = 0;
        }
        if (message.hwnd == nullptr && message.message == release_running_message && running) {
            // The class goes first, then the running registration and last the reference, so no
            // new client can be handed the object while it is being given up. The cleared
            // variables keep the code after the loop from doing it twice.
            if (class_cookie) ::CoRevokeClassObject(class_cookie);
            class_cookie = 0;
            ::RevokeActiveObject(running_cookie, nullptr);
            running->Release();
            running = nullptr;
        }
        if (message.hwnd == nullptr &&
            (message.message == check_exit_message || message.message == release_running_message)) {
            // Both conditions are needed. If a client still holds an object when the quit is
            // requested, the loop continues, and the message posted on its last release brings the
            // check back here.
            if (quit_requested && live_objects == 0) break;
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // Reached with registrations still in place after a timeout or WM_QUIT; after a requested quit
    // the loop has already removed them.
    if (class_cookie) ::CoRevokeClassObject(class_cookie);
    if (running) {
        ::RevokeActiveObject(running_cookie, nullptr);
        running->Release();
    }
    end_process(reason);
}

}  // namespace stand_in
