#pragma once
// At most one Gravelin of a user's session waits for its notice to be seen, among those that
// write one run record. The one that waits keeps what it has not shown the user in the session's
// shared notice: a named file mapping in the session's Local\ namespace, named after the run
// record's file identity, so that only Gravelins of the same run record meet. A Gravelin whose
// automatic run leaves entries unprinted takes those entries into its own notice, names itself in
// the shared notice and tells the one that waited, which then ends. All of it is done under a
// mutex of the session named after the same identity.
//
// The shared notice is open to anything of the user's: what it holds is only ever shown, as text
// in a notice (the core reads no other form from it); the message goes only to the window of the
// process that the shared notice names, and a window ends its wait only when the shared notice no
// longer names it.
#include <windows.h>

#include <string>

#include "batch_print/ui/core/unseen_entries.h"
#include "win32/mutex_turn.h"
#include "win32/unique_handle.h"

namespace batch_print {

class WaitingNotice {
    struct SharedNotice;

public:
    WaitingNotice() = default;
    WaitingNotice(const WaitingNotice&) = delete;
    WaitingNotice& operator=(const WaitingNotice&) = delete;

    // Opens the session's shared notice and its lock for the run record at `record_path`, once
    // it exists, and keeps them (the shared notice lasts while a Gravelin has it open). Without
    // the run record, the lock or the shared notice it stands alone: nothing waits elsewhere,
    // and nothing is kept.
    void open(const std::wstring& record_path) noexcept;

    // The session's lock, held while it lives (a few seconds' wait at most; without it the
    // notice stands alone), and what may be done under it.
    class Turn {
    public:
        explicit Turn(WaitingNotice& notice) noexcept;

        // The entries of the Gravelin that waits now, if another one does.
        UnseenEntries waiting_elsewhere(HWND self) const noexcept;
        // This window waits now, with these entries; one that waited before is told that its
        // notice was taken over.
        void wait_here(HWND self, const UnseenEntries& entries) noexcept;
        // This window's notice is over: the shared notice no longer names it.
        void withdraw(HWND self) noexcept;
        // Another window has taken this one's notice over.
        bool taken_over_from(HWND self) const noexcept;

    private:
        bool names(HWND window) const noexcept;

        win32::mutex_turn lock_;
        SharedNotice* shared_ = nullptr;  // while the lock is held
    };

    // What a window that waited is sent when its notice was taken over.
    static UINT taken_over_message() noexcept;

private:
    win32::unique_handle lock_;
    win32::unique_handle mapping_;
    win32::unique_view view_;
};

}  // namespace batch_print
