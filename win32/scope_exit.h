#pragma once
// Runs a cleanup step when the scope ends, also when an exception leaves it.
#include <utility>

namespace win32 {

template <typename Cleanup>
class [[nodiscard]] scope_exit {
public:
    explicit scope_exit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    scope_exit(const scope_exit&) = delete;
    scope_exit& operator=(const scope_exit&) = delete;
    ~scope_exit() { cleanup_(); }

private:
    Cleanup cleanup_;
};

}  // namespace win32
