/*
 * Checks how program paths are read out of the command line a COM server is registered with.
 * server_program_path yields the one program that is started; named_program_paths yields it
 * together with each later argument that is itself a program. Both must cope with paths that hold
 * spaces but no quotes.
 */
#include "batch_print/office/core/server_program_path.h"

#include <gtest/gtest.h>

#include "common/utf.h"

namespace {

TEST(ServerProgramPath, ProgramPathOfTheCommandsOfficeAndOthersRegister) {
    struct Case {
        const char16_t* command;
        const char16_t* path;
    };
    // Without quotes the path runs to the first .exe followed by a blank or the end, so the spaces
    // in Program Files (x86) stay in it. With no .exe at all it ends at the first blank. A missing
    // closing quote takes in the rest, /Automation included. Variables such as %ProgramFiles% are
    // left unexpanded.
    const Case cases[] = {
        {u"\"C:\\Program Files\\Microsoft Office\\root\\Office16\\WINWORD.EXE\" /Automation",
         u"C:\\Program Files\\Microsoft Office\\root\\Office16\\WINWORD.EXE"},
        {u"C:\\PROGRA~2\\MICROS~1\\Office16\\WINWORD.EXE /Automation",
         u"C:\\PROGRA~2\\MICROS~1\\Office16\\WINWORD.EXE"},
        {u"C:\\Program Files (x86)\\Microsoft Office\\Office16\\EXCEL.EXE /automation -Embedding",
         u"C:\\Program Files (x86)\\Microsoft Office\\Office16\\EXCEL.EXE"},
        {u"%ProgramFiles%\\Microsoft Office\\Office16\\excel.exe",
         u"%ProgramFiles%\\Microsoft Office\\Office16\\excel.exe"},
        {u"  \"C:\\a b\\WordStandIn.exe\"", u"C:\\a b\\WordStandIn.exe"},
        {u"\"C:\\unclosed\\WINWORD.EXE /Automation", u"C:\\unclosed\\WINWORD.EXE /Automation"},
        // ".exe" inside a folder name does not end the path.
        {u"C:\\tools.exe.d\\Server.Exe -x", u"C:\\tools.exe.d\\Server.Exe"},
        {u"C:\\bin\\server /Automation", u"C:\\bin\\server"},
        {u"C:\\bin\\WINWORD.EXE\t/Automation", u"C:\\bin\\WINWORD.EXE"},
        {u"", u""},
        {u"   ", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batch_print::server_program_path(c.command), c.path) << text::utf16_to_utf8(c.command);
}

TEST(ServerProgramPath, NamedProgramsAreTheServerAndEveryArgumentThatIsAProgram) {
    struct Case {
        const char16_t* command;
        std::vector<std::u16string> paths;
    };
    // The first program counts even without .exe, as C:\bin\server does. Later arguments need it,
    // so /ProgID:KWPS.Application is passed over, while EXCEL.EXE in an unquoted path with a space
    // is found whole. A blank command names nothing.
    const Case cases[] = {
        {u"\"C:\\Office16\\WINWORD.EXE\" /Automation", {u"C:\\Office16\\WINWORD.EXE"}},
        {u"\"C:\\a b\\launcher.exe\" \"C:\\c d\\WINWORD.EXE\" -Embedding",
         {u"C:\\a b\\launcher.exe", u"C:\\c d\\WINWORD.EXE"}},
        {u"C:\\bin\\launcher.exe C:\\Program Files\\Office\\EXCEL.EXE /x",
         {u"C:\\bin\\launcher.exe", u"C:\\Program Files\\Office\\EXCEL.EXE"}},
        {u"C:\\bin\\wps.exe /ProgID:KWPS.Application /Automation", {u"C:\\bin\\wps.exe"}},
        {u"C:\\bin\\server", {u"C:\\bin\\server"}},
        {u"\"C:\\launcher.exe\" \"C:\\unclosed\\et.exe", {u"C:\\launcher.exe", u"C:\\unclosed\\et.exe"}},
        {u"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batch_print::named_program_paths(c.command), c.paths) << text::utf16_to_utf8(c.command);
}

}  // namespace
