#include "batch_print/picture_printing.h"

#include <wincodec.h>
#include <winspool.h>
#include <wrl/client.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "batch_print/core/exif_orientation.h"
#include "batch_print/core/page_geometry.h"
#include "batch_print/core/rotate_bitmap.h"
#include "win32/com_apartment.h"
#include "win32/message_box.h"
#include "win32/message_pump.h"
#include "win32/unique_handle.h"
#include "win32/win32_error.h"

namespace batch_print {
namespace {

using Microsoft::WRL::ComPtr;

const wchar_t* const job_title = L"图片打印 ";
const wchar_t* const failure_message = L"没有打印机，请选择打印机！ ";

// The segments before a JPEG's picture data fit in far less than this.
constexpr DWORD orientation_search_bytes = 1 << 20;

void check(HRESULT result, const char* step) {
    if (FAILED(result)) throw std::runtime_error(step);
}

win32::unique_hdc default_printer_dc() {
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    if (size == 0) win32::throw_last_error(L"GetDefaultPrinterW");
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) win32::throw_last_error(L"GetDefaultPrinterW");
    name.resize(size > 0 ? size - 1 : 0);
    win32::unique_hdc dc(::CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr));
    if (!dc) win32::throw_last_error(L"CreateDCW");
    return dc;
}

// The picture as 32-bit pixels (blue, green, red, unused), bottom row first.
struct DecodedPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

DecodedPicture decode_jpeg(const std::wstring& file) {
    ComPtr<IWICImagingFactory> factory;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
          "picture decoder unavailable");
    ComPtr<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                             &decoder),
          "picture cannot be opened");
    GUID container{};
    check(decoder->GetContainerFormat(&container), "picture format unknown");
    if (container != GUID_ContainerFormatJpeg) throw std::runtime_error("picture is not a JPEG");
    ComPtr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, &frame), "picture has no frame");
    // 32-bit BGR is reached from colour and grey pictures alike (also under Wine).
    ComPtr<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(&converter), "no pixel format converter");
    check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "picture cannot be converted");
    UINT width = 0, height = 0;
    check(converter->GetSize(&width, &height), "picture has no size");
    constexpr UINT largest_side = std::numeric_limits<std::int32_t>::max() / 4;
    if (width == 0 || height == 0 || width > largest_side || height > largest_side)
        throw std::runtime_error("picture size out of range");

    DecodedPicture picture;
    picture.width = static_cast<std::int32_t>(width);
    picture.height = static_cast<std::int32_t>(height);
    const UINT stride = width * 4;
    picture.pixels.resize(static_cast<std::size_t>(stride) * height);
    // Row by row, so the buffer holds the bottom row first like a device-independent bitmap.
    for (UINT y = 0; y < height; ++y) {
        const WICRect row{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        check(converter->CopyPixels(&row, stride, stride,
                                    picture.pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride),
              "picture cannot be decoded");
    }
    return picture;
}

std::optional<int> read_orientation(const std::wstring& file) {
    win32::unique_handle handle(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) win32::throw_last_error(L"CreateFileW");
    std::vector<std::uint8_t> head(orientation_search_bytes);
    DWORD read = 0;
    if (!::ReadFile(handle.get(), head.data(), orientation_search_bytes, &read, nullptr))
        win32::throw_last_error(L"ReadFile");
    head.resize(read);
    return read_exif_orientation(head);
}

// A print job that is aborted unless it was ended.
class print_job {
public:
    print_job(HDC dc, const wchar_t* title) : dc_(dc) {
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = title;
        if (::StartDocW(dc_, &info) <= 0) win32::throw_last_error(L"StartDocW");
    }
    print_job(const print_job&) = delete;
    print_job& operator=(const print_job&) = delete;
    ~print_job() {
        if (open_) ::AbortDoc(dc_);
    }
    void end() {
        if (::EndDoc(dc_) <= 0) win32::throw_last_error(L"EndDoc");
        open_ = false;
    }

private:
    HDC dc_;
    bool open_ = true;
};

// The pixels to draw: the decoded 32-bit picture as it is, or the turned 24-bit one.
struct DrawablePicture {
    std::int32_t width;
    std::int32_t height;
    const void* bits;
    WORD bits_per_pixel;
    bool top_row_first;
};

void draw_picture(HDC dc, const DrawablePicture& picture, const TargetRect& target) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = picture.top_row_first ? -picture.height : picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = picture.bits_per_pixel;
    info.bmiHeader.biCompression = BI_RGB;
    // Smoothing, so enlarged pictures do not print blocky; it needs the brush origin set after it.
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    const int lines = ::StretchDIBits(dc, target.left, target.top, target.right - target.left,
                                      target.bottom - target.top, 0, 0, picture.width, picture.height, picture.bits,
                                      &info, DIB_RGB_COLORS, SRCCOPY);
    if (lines == 0 || lines == static_cast<int>(GDI_ERROR)) throw std::runtime_error("StretchDIBits failed");
}

void print_one_copy(const std::wstring& file, PageSizeMm page_mm) {
    const win32::unique_hdc printer = default_printer_dc();
    const PageDots page = PageGeometry::page_size(page_mm.width, page_mm.height,
                                                  ::GetDeviceCaps(printer.get(), LOGPIXELSX),
                                                  ::GetDeviceCaps(printer.get(), LOGPIXELSY));

    const win32::com_apartment com;  // the decoder's; an apartment already there is joined
    DecodedPicture decoded = decode_jpeg(file);
    // The orientation mark first, so the landscape rule sees the picture upright.
    const PictureTurn upright = upright_turn(read_orientation(file));
    const PictureSize upright_size = turns_sides(upright) ? PictureSize{decoded.height, decoded.width}
                                                         : PictureSize{decoded.width, decoded.height};
    PictureTurn turn = upright;
    PictureSize drawn_size = upright_size;
    if (PageGeometry::needs_turn(upright_size, page)) {
        turn = then(upright, PictureTurn{1, false});
        drawn_size = {upright_size.height, upright_size.width};
    }
    const TargetRect target = PageGeometry::fit(drawn_size, page);

    Bgr24Bitmap turned;
    DrawablePicture drawable{decoded.width, decoded.height, decoded.pixels.data(), 32, false};
    if (turn != PictureTurn{}) {
        turned = turn_bitmap(decoded.pixels, decoded.width, decoded.height, turn);
        std::vector<std::uint8_t>().swap(decoded.pixels);  // one whole-picture buffer at a time
        drawable = {turned.width, turned.height, turned.pixels.data(), 24, true};
    }

    print_job job(printer.get(), job_title);
    if (::StartPage(printer.get()) <= 0) win32::throw_last_error(L"StartPage");
    draw_picture(printer.get(), drawable, target);
    win32::process_pending_messages();
    if (::EndPage(printer.get()) <= 0) win32::throw_last_error(L"EndPage");
    job.end();
}

}  // namespace

void print_picture(HWND owner, const std::wstring& path, PageSizeMm page) {
    try {
        print_one_copy(path, page);
    } catch (...) {
        win32::show_information(owner, failure_message);
    }
}

}  // namespace batch_print
