#pragma once
// Starting the main program at the end of the update run: a port that the Windows layer
// implements and the tests fake.
#include <string>

namespace updater {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Throws when the program could not be started.
    virtual void launch(const std::u16string& program) = 0;
};

}  // namespace updater
