#pragma once
// The update index as the update run reads it: a port that the Windows layer implements and the
// tests fake.
#include <string>
#include <vector>

namespace updater {

class IndexReader {
public:
    virtual ~IndexReader() = default;
    virtual bool exists(const std::u16string& path) = 0;
    // Lines with the suite's text-file rule; throws when the file cannot be read (FileFailed,
    // or any other exception for a failure no retry can mend).
    virtual std::vector<std::u16string> read_lines(const std::u16string& path) = 0;
};

}  // namespace updater
