/*
 * Checks the program's icon in three places: the handle loaded for one size and DPI, the icons a
 * live window reports after its DPI changes, and the icon group stored in the shipped executables.
 * The first two go through colour_bitmap, which turns an HICON into dimensions and pixels that can
 * be compared with plain numbers. The parameterised cases also switch the newer system functions
 * on or off, and the fixture turns them on again afterwards. The executables are looked for in the
 * test's own folder, so they must lie there before the last test runs.
 */
#include "win32/program_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "win32/newer_functions.h"
#include "win32/scope_exit.h"

namespace {

// The icon must be a square of `pixels` a side. The side grows with the DPI: small at 144 dpi is
// 16 * 144 / 96 = 24.
struct IconCase {
    win32::icon_size size;
    UINT dpi;
    bool newer_functions;  // GetSystemMetricsForDpi, or the Windows 7 way of scaling the metric
    int pixels;
};

// GoogleTest finds this overload through the argument's namespace and shows a failing case as
// "small at 144 dpi the Windows 7 way: 24 px" instead of the struct's raw bytes.
void PrintTo(const IconCase& c, std::ostream* out) {
    *out << (c.size == win32::icon_size::small ? "small" : "large") << " at " << c.dpi << " dpi"
         << (c.newer_functions ? "" : " the Windows 7 way") << ": " << c.pixels << " px";
}

// The defaults stand for an icon that could not be read: zero sides and no pixels.
struct IconBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // top row first, 0xAARRGGBB
};

// A failed query, or an icon without a colour bitmap, gives the empty result. The caller keeps
// ownership of the icon.
IconBitmap colour_bitmap(HICON icon) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return {};
    // GetIconInfo hands out copies of both bitmaps that the caller must delete. The guard stands
    // before the next return, so that exit frees them too.
    const win32::scope_exit release([&] {
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    });
    BITMAP bitmap{};
    if (!info.hbmColor || !::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) return {};
    IconBitmap result{bitmap.bmWidth, bitmap.bmHeight,
                      std::vector<std::uint32_t>(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight)};
    BITMAPINFO format{};
    // The negative height asks for the top row first; with a positive one, row 0 would be the
    // bottom edge. At 32 bits a pixel fills one uint32_t, so rows need no padding and width *
    // height elements are exactly enough.
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), bitmap.bmWidth, -bitmap.bmHeight, 1, 32, BI_RGB};
    const HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), result.pixels.data(), &format,
                DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return result;
}

class ProgramIcon : public testing::TestWithParam<IconCase> {
protected:
    // Runs even when an ASSERT ends the test body early, so a case that turned the newer functions
    // off cannot leave them off for later tests.
    void TearDown() override { win32::allow_newer_functions(true); }
};

// The icon is the program's own (its blue tile, not the system's application icon) and has the
// side that the DPI asks for, at every size the file holds.
TEST_P(ProgramIcon, IsTheProgramsOwnAtTheSizeOfTheDpi) {
    const IconCase c = GetParam();
    // Set before the load, so that the size is looked up in the way this case names.
    win32::allow_newer_functions(c.newer_functions);
    const win32::unique_hicon icon = win32::load_program_icon(c.size, c.dpi);
    ASSERT_TRUE(icon);
    const IconBitmap bitmap = colour_bitmap(icon.get());
    EXPECT_EQ(bitmap.width, c.pixels);
    EXPECT_EQ(bitmap.height, c.pixels);
    ASSERT_FALSE(bitmap.pixels.empty());
    // The top row comes first, so index width / 2 is the middle of the top edge: 8 for a 16-pixel
    // icon.
    const std::uint32_t top_middle = bitmap.pixels[static_cast<size_t>(bitmap.width / 2)];
    const int red = (top_middle >> 16) & 0xFF, green = (top_middle >> 8) & 0xFF, blue = top_middle & 0xFF;
    // The three differences are added up, so (34, 94, 172) just passes with 4 + 4 + 4 = 12. The
    // alpha byte is not looked at.
    EXPECT_LE(std::abs(red - 30) + std::abs(green - 90) + std::abs(blue - 168), 12)
        << std::hex << "top middle pixel 0x" << top_middle;
}

// Eight cases take both sizes through four DPIs with the newer functions. The last two repeat the
// 24 and 64 pixel cases without them, so both ways have to agree.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ProgramIcon,
    testing::Values(IconCase{win32::icon_size::small, 96, true, 16}, IconCase{win32::icon_size::small, 120, true, 20},
                    IconCase{win32::icon_size::small, 144, true, 24}, IconCase{win32::icon_size::small, 192, true, 32},
                    IconCase{win32::icon_size::large, 96, true, 32}, IconCase{win32::icon_size::large, 120, true, 40},
                    IconCase{win32::icon_size::large, 144, true, 48}, IconCase{win32::icon_size::large, 192, true, 64},
                    IconCase{win32::icon_size::small, 144, false, 24},
                    IconCase{win32::icon_size::large, 192, false, 64}));

// A window that changes DPI shows the icons of the new DPI.
TEST(ProgramIcon, AWindowTakesTheIconsOfItsNewDpi) {
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    const win32::scope_exit destroy([&] { ::DestroyWindow(window); });
    // One object serves both rounds, so the second apply has to replace the 96 dpi icons already
    // on the window. Declared after the guard, it goes away before the window does.
    win32::window_icons icons;
    for (const auto& [dpi, small, large] : {std::tuple{96u, 16, 32}, std::tuple{144u, 24, 48}}) {
        icons.apply(window, dpi);
        // Measures the icon the window itself reports. A window without one answers 0, which comes
        // out as width 0.
        const auto shown = [&](WPARAM which) {
            return colour_bitmap(reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, which, 0))).width;
        };
        EXPECT_EQ(shown(ICON_SMALL), small) << dpi << " dpi";
        EXPECT_EQ(shown(ICON_BIG), large) << dpi << " dpi";
    }
}

// Swaps the file name in this executable's full path for `name`. Were there no backslash, rfind
// would give npos, npos + 1 wraps to 0, and `name` alone would be returned.
std::wstring program_beside_this_test(const wchar_t* name) {
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return self.substr(0, self.rfind(L'\\') + 1) + name;
}

// Returning FALSE ends the enumeration after one name. A numbered resource arrives as its number
// in pointer form, so it can be kept after the callback returns.
BOOL CALLBACK keep_first_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
    *reinterpret_cast<LPCWSTR*>(first) = name;
    return FALSE;
}

// Explorer and the taskbar show a program's first icon group: in both shipped programs it is
// group 1, with every size the icon file holds.
TEST(ProgramIcon, EachShippedProgramsFirstIconGroupHoldsEverySize) {
    for (const wchar_t* program : {L"Gravelin.exe", L"Kestrow.exe"}) {
        // Mapped as data only: none of the program's code runs and its imports are not loaded, but
        // its resources can be found.
        const HMODULE module = ::LoadLibraryExW(program_beside_this_test(program).c_str(), nullptr,
                                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_TRUE(module) << "cannot read " << testing::PrintToString(std::wstring(program));
        const win32::scope_exit release([&] { ::FreeLibrary(module); });
        LPCWSTR first = nullptr;
        ::EnumResourceNamesW(module, RT_GROUP_ICON, &keep_first_name, reinterpret_cast<LONG_PTR>(&first));
        // IS_INTRESOURCE is also true for a null pointer, hence the separate test that a name
        // arrived at all.
        ASSERT_TRUE(first && IS_INTRESOURCE(first)) << "no numbered icon group";
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(first), win32::kProgramIconId);
        const HRSRC found = ::FindResourceW(module, first, RT_GROUP_ICON);
        ASSERT_TRUE(found);
        const auto* group = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
        ASSERT_TRUE(group);
        // A group starts with three 16-bit fields, the count being the third, so it lies at byte 4
        // and the entries begin at byte 6.
        const WORD count = *reinterpret_cast<const WORD*>(group + 4);
        std::vector<int> sides;
        for (WORD i = 0; i < count; ++i) {
            const BYTE side = group[6 + 14 * i];  // each entry: width, height, ... (14 bytes)
            // One byte cannot hold 256, so the format stores that side as 0.
            sides.push_back(side == 0 ? 256 : side);
        }
        // Compared in order, so a size that is missing, doubled or out of place fails.
        EXPECT_EQ(sides, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}))
            << testing::PrintToString(std::wstring(program));
    }
}

}  // namespace
