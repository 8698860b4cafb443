/*
 * Keeps a thread responsive and patient while it waits on calls to other processes. The
 * registration object installs a message_filter for the thread and restores the previous one, so
 * it must be destroyed on the thread that made it.
 */
#include "com_message_filter.h"

#include <windows.h>

#include "com_error.h"
#include "message_loops.h"

namespace win32 {
HRESULT STDMETHODCALLTYPE message_filter::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IMessageFilter) {
        *object = static_cast<IMessageFilter*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE message_filter::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE message_filter::Release() {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

DWORD STDMETHODCALLTYPE message_filter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
    return SERVERCALL_ISHANDLED;
}

DWORD STDMETHODCALLTYPE message_filter::RetryRejectedCall(HTASK, DWORD tick_count, DWORD reject_type) {
    // tick_count is the time since the call was first made: at 29,950 ms another try follows 100
    // ms later, at 30,000 ms the call is cancelled.
    if (reject_type == SERVERCALL_RETRYLATER && tick_count < rejected_call_retry_limit_ms)
        return rejected_call_retry_delay_ms;
    return static_cast<DWORD>(-1);
}

DWORD STDMETHODCALLTYPE message_filter::MessagePending(HTASK, DWORD, DWORD) {
    process_pending_messages();
    return PENDINGMSG_WAITDEFPROCESS;
}

message_filter_registration::message_filter_registration() {
    // attach() takes over the count of 1 a new filter starts with; COM adds its own reference on
    // registration.
    com_ptr<IMessageFilter> filter = com_ptr<IMessageFilter>::attach(new message_filter());
    check_hresult(::CoRegisterMessageFilter(filter.get(), previous_.put()), L"installing the COM message filter");
}

message_filter_registration::~message_filter_registration() {
    // Receives the filter being replaced, so the reference COM handed back is released here.
    com_ptr<IMessageFilter> ours;
    ::CoRegisterMessageFilter(previous_.get(), ours.put());
}

}  // namespace win32
