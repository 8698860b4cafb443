#pragma once
// Small owners for Win32 handles and GDI objects: each closes what it holds exactly once.
#include <windows.h>

#include <utility>

namespace win32 {

template <typename Handle, typename Traits>
class unique_resource {
public:
    unique_resource() = default;
    explicit unique_resource(Handle handle) : handle_(handle) {}
    unique_resource(unique_resource&& other) noexcept : handle_(other.release()) {}
    // The source is emptied before this object closes its old handle, so the moved handle never
    // has two owners.
    unique_resource& operator=(unique_resource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_resource(const unique_resource&) = delete;
    unique_resource& operator=(const unique_resource&) = delete;
    ~unique_resource() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return Traits::valid(handle_); }
    // The caller must now close the handle; the destructor finds nothing left to close.
    Handle release() { return std::exchange(handle_, Traits::invalid()); }
    // Closes the old handle before storing the new one, so the argument must not be the handle
    // already held. Without an argument it closes and empties.
    void reset(Handle handle = Traits::invalid()) {
        if (Traits::valid(handle_)) Traits::close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::invalid();
};

struct kernel_handle_traits {
    static HANDLE invalid() { return nullptr; }
    // CreateFileW fails with INVALID_HANDLE_VALUE, CreateEventW with null; testing both lets
    // either result go straight into the owner.
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};
// Process, thread, event, snapshot and file handles (both null and INVALID_HANDLE_VALUE mean none).
using unique_handle = unique_resource<HANDLE, kernel_handle_traits>;

struct dc_traits {
    static HDC invalid() { return nullptr; }
    static bool valid(HDC h) { return h != nullptr; }
    static void close(HDC h) { ::DeleteDC(h); }
};
// A device context made by CreateDCW or CreateCompatibleDC.
using unique_hdc = unique_resource<HDC, dc_traits>;

template <typename Object>
struct gdi_object_traits {
    static Object invalid() { return nullptr; }
    static bool valid(Object h) { return h != nullptr; }
    static void close(Object h) { ::DeleteObject(h); }
};
using unique_hfont = unique_resource<HFONT, gdi_object_traits<HFONT>>;
using unique_hbitmap = unique_resource<HBITMAP, gdi_object_traits<HBITMAP>>;
using unique_hbrush = unique_resource<HBRUSH, gdi_object_traits<HBRUSH>>;

struct menu_traits {
    static HMENU invalid() { return nullptr; }
    static bool valid(HMENU h) { return h != nullptr; }
    static void close(HMENU h) { ::DestroyMenu(h); }
};
using unique_hmenu = unique_resource<HMENU, menu_traits>;

struct icon_traits {
    static HICON invalid() { return nullptr; }
    static bool valid(HICON h) { return h != nullptr; }
    static void close(HICON h) { ::DestroyIcon(h); }
};
// An icon loaded without LR_SHARED (shared icons are never destroyed).
using unique_hicon = unique_resource<HICON, icon_traits>;

struct hook_traits {
    static HHOOK invalid() { return nullptr; }
    static bool valid(HHOOK h) { return h != nullptr; }
    static void close(HHOOK h) { ::UnhookWindowsHookEx(h); }
};
using unique_hhook = unique_resource<HHOOK, hook_traits>;

struct registry_key_traits {
    static HKEY invalid() { return nullptr; }
    static bool valid(HKEY h) { return h != nullptr; }
    static void close(HKEY h) { ::RegCloseKey(h); }
};
using unique_registry_key = unique_resource<HKEY, registry_key_traits>;

struct view_traits {
    static void* invalid() { return nullptr; }
    static bool valid(void* view) { return view != nullptr; }
    static void close(void* view) { ::UnmapViewOfFile(view); }
};
// A view of a file mapping from MapViewOfFile.
using unique_view = unique_resource<void*, view_traits>;

// A window's DC from GetDC, given back with ReleaseDC.
class window_dc {
public:
    // A null window gives the DC of the whole screen; the window is kept because ReleaseDC needs
    // it again.
    explicit window_dc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;
    ~window_dc() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// Selects a GDI object into a DC for one scope, then puts the previous one back.
class selected_object {
public:
    // Declare it after the owners of the DC and the object, so that it is destroyed first: a GDI
    // object should not be deleted while selected.
    selected_object(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    selected_object(const selected_object&) = delete;
    selected_object& operator=(const selected_object&) = delete;
    ~selected_object() {
        // SelectObject fails with null or, for regions, HGDI_ERROR; then there is no previous
        // object to put back.
        if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace win32
