#pragma once
// The user's temporary folder, where the hand-off files are looked for.
#include <string>

#include "batch_print/handoff/core/handoff_settings.h"

namespace batch_print {

class TemporaryFolderFiles final : public HandoffFolder {
public:
    // `folder` ends with a backslash, as the system gives it.
    explicit TemporaryFolderFiles(std::wstring folder) : folder_(std::move(folder)) {}

    bool exists(std::u16string_view file) const override;
    std::vector<std::u16string> read_lines(std::u16string_view file) const override;
    std::u16string read_text(std::u16string_view file) const override;
    void remove(std::u16string_view file) const override;

private:
    std::wstring path(std::u16string_view file) const;

    std::wstring folder_;
};

}  // namespace batch_print
