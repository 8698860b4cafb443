/*
 * Passes a run's progress to the taskbar object that on_button_created() obtains. The failure flag
 * is kept even while there is no object, so a later set() still shows the error state until
 * clear() drops it.
 */
#include "batch_print/ui/taskbar_progress.h"

namespace batch_print {

UINT TaskbarProgress::button_created_message() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void TaskbarProgress::on_button_created(HWND /*window*/) noexcept {
    // Released first, so that a failure below leaves no object instead of the earlier one.
    taskbar_.reset();
    win32::com_ptr<ITaskbarList3> taskbar;
    if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                  taskbar.put_void())))
        return;
    // HrInit has to succeed before the object's other methods are used, so it is stored only
    // afterwards.
    if (FAILED(taskbar->HrInit())) return;
    taskbar_ = std::move(taskbar);
}

void TaskbarProgress::set(HWND window, int done, int total) noexcept {
    if (!taskbar_) return;
    taskbar_->SetProgressState(window, failed_ ? TBPF_ERROR : TBPF_NORMAL);
    taskbar_->SetProgressValue(window, static_cast<ULONGLONG>(done), static_cast<ULONGLONG>(total > 0 ? total : 1));
}

void TaskbarProgress::set_failed(HWND window) noexcept {
    failed_ = true;
    if (taskbar_) taskbar_->SetProgressState(window, TBPF_ERROR);
}

void TaskbarProgress::clear(HWND window) noexcept {
    failed_ = false;
    if (taskbar_) taskbar_->SetProgressState(window, TBPF_NOPROGRESS);
}

}  // namespace batch_print
