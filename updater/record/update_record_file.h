#pragma once
// The update record on Windows: KestrowUpdateLog.txt in the user's temporary folder, each line
// after its time (win32/record_appending.h writes it).
#include <string>
#include <vector>

#include "updater/record/core/update_record.h"

namespace updater {

class UpdateRecordFile : public UpdateRecord {
public:
    UpdateRecordFile();
    void add(const std::vector<std::u16string>& fields) override;

private:
    std::wstring path_;
};

}  // namespace updater
