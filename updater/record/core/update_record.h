#pragma once
// The update record: one line of fields per call (the time is added by the record). A port that
// the Windows layer implements and the tests fake.
#include <string>
#include <vector>

namespace updater {

class UpdateRecord {
public:
    virtual ~UpdateRecord() = default;
    virtual void add(const std::vector<std::u16string>& fields) = 0;
};

}  // namespace updater
