#include "updater/record/update_record_file.h"

#include "updater/outside_names.h"
#include "win32/record_appending.h"
#include "win32/wide.h"

namespace updater {

UpdateRecordFile::UpdateRecordFile() : path_(win32::record_path(win32::wide(kUpdateRecordFile))) {}

void UpdateRecordFile::add(const std::vector<std::u16string>& fields) {
    std::vector<std::u16string> line{win32::record_time_stamp()};
    line.insert(line.end(), fields.begin(), fields.end());
    win32::append_record_line(path_, line);
}

}  // namespace updater
