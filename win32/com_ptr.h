#pragma once
// An owning COM interface pointer: one reference, released exactly once.
#include <windows.h>
#include <objbase.h>

#include <utility>

namespace win32 {

template <typename Interface>
class com_ptr {
public:
    com_ptr() = default;
    // Takes over a reference the caller already owns (an out parameter, a QueryInterface result).
    static com_ptr attach(Interface* pointer) {
        com_ptr result;
        result.pointer_ = pointer;
        return result;
    }
    // Adds a reference of its own to a borrowed pointer.
    static com_ptr borrow(Interface* pointer) {
        if (pointer) pointer->AddRef();
        return attach(pointer);
    }

    com_ptr(const com_ptr& other) : pointer_(other.pointer_) {
        if (pointer_) pointer_->AddRef();
    }
    com_ptr(com_ptr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~com_ptr() { reset(); }

    void reset() noexcept {
        if (Interface* old = std::exchange(pointer_, nullptr)) old->Release();
    }
    // Hands the reference over to the caller, who releases it (win32/apartment_thread.h).
    Interface* detach() noexcept { return std::exchange(pointer_, nullptr); }
    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For out parameters: drops what is held and hands out the slot.
    Interface** put() {
        reset();
        return &pointer_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace win32
