// printer_resolution QUEUE ACROSS DOWN FORMER_FILE: stores ACROSS x DOWN dpi as the printer's
// default settings (SetPrinter level 2), as a user's choice in the printer's preferences does,
// and writes the former "ACROSS DOWN" to FORMER_FILE. A program of its own, since Wine's driver
// keeps a printer's default settings from the first time a process asks for them: only a
// process started after the change sees it, as a program started after the user's choice does.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: printer_resolution QUEUE ACROSS DOWN FORMER_FILE\n");
        return 2;
    }
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!::OpenPrinterW(argv[1], &printer, &access)) return 1;
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> record(needed);
    bool done = needed > 0 && ::GetPrinterW(printer, 2, record.data(), needed, &needed);
    auto& info = *reinterpret_cast<PRINTER_INFO_2W*>(record.data());
    done = done && info.pDevMode;
    if (done) {
        DEVMODEW& mode = *info.pDevMode;
        FILE* former = _wfopen(argv[4], L"w");
        done = former && std::fprintf(former, "%d %d\n", mode.dmPrintQuality, mode.dmYResolution) > 0;
        if (former) std::fclose(former);
        mode.dmPrintQuality = static_cast<short>(std::stoi(argv[2]));
        mode.dmYResolution = static_cast<short>(std::stoi(argv[3]));
        mode.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        info.pSecurityDescriptor = nullptr;
        done = done && ::SetPrinterW(printer, 2, record.data(), 0);
    }
    ::ClosePrinter(printer);
    return done ? 0 : 1;
}
