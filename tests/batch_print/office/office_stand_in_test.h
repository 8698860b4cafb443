#pragma once
// What the tests of printing through the stand-ins set up alike: COM on the test's thread with the
// tool's message filter, a folder for the files to print and a fresh call log; and the print
// list's entries for those files.
#include <gtest/gtest.h>

#include <string>

#include "batch_print/list/core/print_list.h"
#include "office_stand_ins.h"
#include "scratch_folder.h"
#include "win32/com_apartment.h"
#include "win32/com_message_filter.h"
#include "win32/wide.h"

namespace office_stand_ins {

// An entry of the print list for a file by its full path, as the list writes it.
inline std::u16string entry(int copies, const std::wstring& path) {
    return batch_print::pad_left(win32::u16(std::to_wstring(copies)), 4) + u"  " + win32::u16(path);
}

class OfficeStandInTest : public ::testing::Test {
protected:
    // A file for the stand-in to open (it refuses missing ones, like Office).
    std::wstring document(const std::wstring& name) {
        const std::wstring path = folder.file(name);
        test_support::write_file(path, "stand-in document");
        return path;
    }

    win32::com_apartment apartment;
    win32::message_filter_registration filter;
    test_support::ScratchFolder folder;
    StandInLog log;
};

}  // namespace office_stand_ins
