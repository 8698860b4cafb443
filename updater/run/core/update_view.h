#pragma once
// What the update run shows: a port that the updater's window implements (at logon, a view
// without a window), and the tests fake.
#include <string_view>

namespace updater {

class UpdateView {
public:
    virtual ~UpdateView() = default;
    virtual void show_hint(std::u16string_view text) = 0;
    // An information box that waits for the user.
    virtual void show_message(std::u16string_view text) = 0;
    virtual void close() = 0;
};

}  // namespace updater
