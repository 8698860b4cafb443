#include "crash_record.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>

#include "mutex_turn.h"
#include "record_appending.h"

namespace win32 {
namespace {

// Prepared at the start, used in the crash; never closed or freed, so a crash during the
// program's exit still finds them. The record is open for appending only: each line goes to its
// end, wherever another appender left it.
HANDLE record = INVALID_HANDLE_VALUE;
HANDLE record_lock = nullptr;  // the appenders' mutex (record_appending.h)
char version_text[64];
LPTOP_LEVEL_EXCEPTION_FILTER earlier_filter = nullptr;

// How long the line waits for another appender to finish; the crashed thread itself may be the
// one that holds the lock, and the line is then written without it.
constexpr DWORD kLockWaitMs = 2000;

// Stack that Windows keeps for the filter once the calling thread's stack has overflowed.
constexpr ULONG kStackKeptForTheFilter = 16 * 1024;

// A line of fixed size on the stack: what does not fit is cut.
class line_buffer {
public:
    void text(const char* part) {
        while (*part && used_ < sizeof(bytes_)) bytes_[used_++] = *part++;
    }
    void hex(std::uint64_t value, int min_digits = 1) {
        char digits[16];
        int count = 0;
        do {
            digits[count++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value && count < 16);
        while (count < min_digits && count < 16) digits[count++] = '0';
        text("0x");
        while (count > 0 && used_ < sizeof(bytes_)) bytes_[used_++] = digits[--count];
    }
    void decimal(unsigned value, int min_digits) {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && count < 10);
        while (count < min_digits && count < 10) digits[count++] = '0';
        while (count > 0 && used_ < sizeof(bytes_)) bytes_[used_++] = digits[--count];
    }
    // Text of the program's own (UTF-8), a control character in it made a space as in every
    // record line.
    void plain(const char* part) {
        for (; *part && used_ < sizeof(bytes_); ++part)
            bytes_[used_++] = static_cast<unsigned char>(*part) < 0x20 ? ' ' : *part;
    }
    // UTF-16 text as UTF-8, a tab, CR or LF in it made a space as in every record line.
    void wide(const wchar_t* part, int length) {
        const int room = static_cast<int>(sizeof(bytes_) - used_);
        const int written = ::WideCharToMultiByte(CP_UTF8, 0, part, length, bytes_ + used_, room, nullptr, nullptr);
        if (written <= 0) return text("?");
        std::replace_if(
            bytes_ + used_, bytes_ + used_ + written, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
        used_ += static_cast<std::size_t>(written);
    }
    void end_line() {
        used_ = std::min(used_, sizeof(bytes_) - 2);
        bytes_[used_++] = '\r';
        bytes_[used_++] = '\n';
    }
    const char* data() const { return bytes_; }
    DWORD size() const { return static_cast<DWORD>(used_); }

private:
    char bytes_[640];
    std::size_t used_ = 0;
};

const char* exception_name(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return "access violation";
        case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
        case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
        case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
        case EXCEPTION_INT_OVERFLOW: return "integer overflow";
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
        case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "noncontinuable exception";
        case STATUS_HEAP_CORRUPTION: return "heap corruption";
        case STATUS_STACK_BUFFER_OVERRUN: return "stack buffer overrun";
        default: return nullptr;
    }
}

void write_time(line_buffer& line) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    line.decimal(now.wYear, 4);
    line.text("-");
    line.decimal(now.wMonth, 2);
    line.text("-");
    line.decimal(now.wDay, 2);
    line.text(" ");
    line.decimal(now.wHour, 2);
    line.text(":");
    line.decimal(now.wMinute, 2);
    line.text(":");
    line.decimal(now.wSecond, 2);
}

void write_exception(line_buffer& line, const EXCEPTION_RECORD& exception) {
    line.text("exception ");
    line.hex(exception.ExceptionCode, 8);
    if (const char* name = exception_name(exception.ExceptionCode)) {
        line.text(" ");
        line.text(name);
    }
    if (exception.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && exception.NumberParameters >= 2) {
        const ULONG_PTR kind = exception.ExceptionInformation[0];
        line.text(kind == 0 ? " reading " : kind == 1 ? " writing " : " executing ");
        line.hex(exception.ExceptionInformation[1]);
    }
}

// "Gravelin.exe+0x1A2B3": the module that holds the address (found from the mapping, which takes
// no loader lock) and the offset from its base, which a debugger adds to the image base.
void write_place(line_buffer& line, const void* address) {
    MEMORY_BASIC_INFORMATION region{};
    wchar_t mapped[1024];
    const bool in_module = ::VirtualQuery(address, &region, sizeof(region)) == sizeof(region) &&
                           region.Type == MEM_IMAGE && region.AllocationBase;
    const DWORD length =
        in_module ? ::K32GetMappedFileNameW(::GetCurrentProcess(), region.AllocationBase, mapped, 1024) : 0;
    if (length == 0) {
        line.text("at ");
        line.hex(reinterpret_cast<std::uintptr_t>(address));
        line.text(" in no module");
        return;
    }
    const wchar_t* name = mapped + length;
    while (name > mapped && name[-1] != L'\\' && name[-1] != L'/') --name;
    line.wide(name, static_cast<int>(mapped + length - name));
    line.text("+");
    line.hex(reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(region.AllocationBase));
}

// Plain kernel32 calls on what was opened at the start: nothing here allocates or takes a lock
// of the process, and the appenders' mutex is waited for a bounded time only.
void append_line(const line_buffer& line) {
    if (record == INVALID_HANDLE_VALUE) return;
    const mutex_turn turn(record_lock, kLockWaitMs);
    LARGE_INTEGER size{};
    DWORD written = 0;
    if (::GetFileSizeEx(record, &size) && size.QuadPart == 0) ::WriteFile(record, "\xEF\xBB\xBF", 3, &written, nullptr);
    ::WriteFile(record, line.data(), line.size(), &written, nullptr);
}

void write_crash_line(const EXCEPTION_RECORD& exception) {
    line_buffer line;
    write_time(line);
    line.text("\tcrash\t");
    write_exception(line, exception);
    line.text("\t");
    write_place(line, exception.ExceptionAddress);
    line.text("\tversion ");
    line.text(version_text);
    line.end_line();
    append_line(line);
}

// The line is written by a thread of its own, started with the program, on its own stack: a
// thread whose stack overflowed has too little left to format and write (under Wine about 2 KB).
HANDLE crash_seen = nullptr;    // set by the filter
HANDLE line_written = nullptr;  // set by the writer
HANDLE writer = nullptr;
const EXCEPTION_RECORD* crashed = nullptr;
volatile LONG first_crash = 0;

// How long the crashed thread waits for its line before the system's crash handling goes on.
constexpr DWORD kLineWaitMs = 10000;

DWORD WINAPI write_when_crashed(void*) {
    if (::WaitForSingleObject(crash_seen, INFINITE) == WAIT_OBJECT_0 && crashed) write_crash_line(*crashed);
    ::SetEvent(line_written);
    return 0;
}

// Only the first crash is written; a second thread crashing meanwhile goes straight on.
void hand_to_the_writer(const EXCEPTION_RECORD& exception) {
    if (::InterlockedCompareExchange(&first_crash, 1, 0) != 0) return;
    crashed = &exception;
    ::SetEvent(crash_seen);
    // The writer may be gone already (a crash while the process ends): then no wait.
    const HANDLE ends[] = {line_written, writer};
    ::WaitForMultipleObjects(2, ends, FALSE, kLineWaitMs);
}

// What GCC's C++ runtime raises to throw and unwind: one that nothing catches comes here first,
// and the runtime's own filter turns it into std::terminate, which writes the line.
bool is_a_cpp_throw(DWORD code) { return (code & 0xF0FFFFFF) == 0x20474343; }

LONG WINAPI record_the_crash(EXCEPTION_POINTERS* pointers) {
    if (pointers && pointers->ExceptionRecord && !is_a_cpp_throw(pointers->ExceptionRecord->ExceptionCode))
        hand_to_the_writer(*pointers->ExceptionRecord);
    // The system's crash handling (or a filter installed before this one) goes on.
    return earlier_filter ? earlier_filter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// A stack overflow is taken as it is raised, before the search for a handler walks the stack:
// the last-chance filter comes too late, with the stack's last bytes spent (Wine gives it none).
// Nothing catches a stack overflow in these programs, so it is their crash.
LONG WINAPI record_a_stack_overflow(EXCEPTION_POINTERS* pointers) {
    if (pointers && pointers->ExceptionRecord && pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW)
        hand_to_the_writer(*pointers->ExceptionRecord);
    return EXCEPTION_CONTINUE_SEARCH;
}

void write_current_exception(line_buffer& line) {
    const std::exception_ptr current = std::current_exception();
    if (!current) return line.text("no exception");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        line.plain(error.what());
    } catch (...) {
        line.text("an exception of another kind than std::exception");
    }
}

// std::terminate: the line, with the exception's text where there is one, and then the system's
// crash handling. The runtime's own ending (abort) would show a box in a program with windows,
// which waits for a click that nobody gives in an unattended run.
[[noreturn]] void record_the_termination() {
    if (::InterlockedCompareExchange(&first_crash, 1, 0) == 0) {
        line_buffer line;
        write_time(line);
        line.text("\tcrash\tstd::terminate\t");
        write_current_exception(line);
        line.text("\tversion ");
        line.text(version_text);
        line.end_line();
        append_line(line);
    }
    ::RaiseFailFastException(nullptr, nullptr, 0);
    std::abort();
}

// Opened and created now, so that the crash only writes.
void open_the_record(std::wstring_view record_file_name) {
    const std::wstring path = record_path(record_file_name);
    if (path.empty()) return;
    record = ::CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record == INVALID_HANDLE_VALUE) return;
    const std::wstring lock_name = record_lock_name(record);
    if (!lock_name.empty()) record_lock = ::CreateMutexW(nullptr, FALSE, lock_name.c_str());
}

}  // namespace

void record_crashes(std::wstring_view record_file_name, std::wstring_view program_version) noexcept {
    try {
        open_the_record(record_file_name);
    } catch (...) {  // no memory for the path at the start: no line is written
        return;
    }
    if (record == INVALID_HANDLE_VALUE) return;
    const std::size_t version_length = std::min(program_version.size(), std::size(version_text) - 1);
    for (std::size_t i = 0; i < version_length; ++i) {
        const wchar_t c = program_version[i];
        version_text[i] = c > 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    version_text[version_length] = '\0';
    crash_seen = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    line_written = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A small stack is all the writer needs; it waits, unseen, until a crash or the end.
    writer = crash_seen && line_written ? ::CreateThread(nullptr, 64 * 1024, &write_when_crashed, nullptr,
                                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                                        : nullptr;
    if (!writer) return;
    ULONG kept = kStackKeptForTheFilter;
    ::SetThreadStackGuarantee(&kept);
    earlier_filter = ::SetUnhandledExceptionFilter(&record_the_crash);
    ::AddVectoredExceptionHandler(1, &record_a_stack_overflow);
    std::set_terminate(&record_the_termination);
}

}  // namespace win32
