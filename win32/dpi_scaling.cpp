/*
 * Scales design sizes to a DPI and creates fonts at the scaled height.
 */
#include "dpi_scaling.h"

#include "win32_error.h"

namespace win32 {

int scale(int design, UINT dpi) { return ::MulDiv(design, static_cast<int>(dpi), kDesignDpi); }

unique_hfont create_font(const wchar_t* face, int design_pixel_height, UINT dpi) {
    LOGFONTW font{};
    // Negative means character height, not cell height: 15 at 120 dpi is 18.75, rounded by MulDiv
    // to 19, so -19.
    font.lfHeight = -scale(design_pixel_height, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    unique_hfont created(::CreateFontIndirectW(&font));
    if (!created) throw_last_error(L"无法创建字体 " + std::wstring(face) + L"。");
    return created;
}

}  // namespace win32
