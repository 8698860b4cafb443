#pragma once
// The update index read from its file on Windows.
#include <string>
#include <vector>

#include "updater/index/core/index_reader.h"

namespace updater {

class IndexFileReader : public IndexReader {
public:
    bool exists(const std::u16string& path) override;
    // A file that another program holds (the suite still writing it, a virus scanner reading it)
    // fails as a brief lock, which a later try may get past.
    std::vector<std::u16string> read_lines(const std::u16string& path) override;
};

}  // namespace updater
