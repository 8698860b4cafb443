#pragma once
// The program's COM message filter, for the cross-process calls to Word and Excel:
// - a call that a busy server rejects ("retry later") is tried again every 100 ms, for at
//   most 30 s in all;
// - while a call waits for its reply, the calling thread's messages are dispatched, so a thread
//   with windows keeps painting and hearing its buttons during a long call.
//
// Under Wine the COM runtime never asks the filter about a rejected call (the caller gets
// RPC_E_CALL_REJECTED at once), so the dispatch helper repeats rejected calls itself within
// the same bound. Wine wakes a waiting call only for posted, sent and paint messages; each
// such wake-up lets MessagePending dispatch everything queued, input included.
#include <windows.h>
#include <objidl.h>

#include "com_ptr.h"

namespace win32 {

inline constexpr DWORD rejected_call_retry_limit_ms = 30000;
inline constexpr DWORD rejected_call_retry_delay_ms = 100;

class message_filter final : public IMessageFilter {
public:
    message_filter() = default;
    message_filter(const message_filter&) = delete;
    message_filter& operator=(const message_filter&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD call_type, HTASK caller, DWORD tick_count,
                                               LPINTERFACEINFO interface_info) override;
    // Milliseconds until the next attempt, or (DWORD)-1 to give the call up.
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tick_count, DWORD reject_type) override;
    DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tick_count, DWORD pending_type) override;

private:
    ~message_filter() = default;
    LONG references_ = 1;
};

// Installs the filter for this thread's apartment and puts the previous one back on leaving.
// The program entry holds one for the life of its message loop, after com_apartment.
class message_filter_registration {
public:
    message_filter_registration();
    message_filter_registration(const message_filter_registration&) = delete;
    message_filter_registration& operator=(const message_filter_registration&) = delete;
    ~message_filter_registration();

private:
    com_ptr<IMessageFilter> previous_;
};

}  // namespace win32
