#include "batch_print/picture_printing.h"

#include <wincodec.h>
#include <winspool.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "batch_print/core/exif_orientation.h"
#include "batch_print/core/jpeg_frame_size.h"
#include "batch_print/core/picture_placement.h"
#include "batch_print/core/picture_size_limit.h"
#include "batch_print/core/print_failure.h"
#include "batch_print/core/rotate_bitmap.h"
#include "batch_print/observable.h"
#include "win32/com_apartment.h"
#include "win32/com_error.h"
#include "win32/com_ptr.h"
#include "win32/message_box.h"
#include "win32/message_pump.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace batch_print {
namespace {

// Every segment before a JPEG's picture data usually fits in the first of these; a file whose
// frame header lies further in is read again, up to the second.
constexpr DWORD usual_head_bytes = 1 << 20;
constexpr DWORD longest_head_bytes = 64 << 20;

[[noreturn]] void fail(std::u16string reason) { throw PrintFailure(std::move(reason)); }

std::u16string number(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

std::u16string size_text(std::uint32_t width, std::uint32_t height) {
    return number(width) + u" x " + number(height) + u" 像素";
}

// The decoder's failures: its own text where the system has one, the step otherwise, and the code.
void check(HRESULT result, const char16_t* step) {
    if (SUCCEEDED(result)) return;
    const std::u16string text = win32::u16(win32::system_text(static_cast<DWORD>(result)));
    fail((text.empty() ? std::u16string(step) : text) + u" (" + win32::u16(win32::hresult_text(result)) + u")");
}

win32::unique_hdc default_printer_dc() {
    DWORD size = 0;
    if (!::GetDefaultPrinterW(nullptr, &size) && ::GetLastError() == ERROR_FILE_NOT_FOUND) fail(u"没有默认打印机");
    if (size == 0) win32::throw_last_error(L"GetDefaultPrinterW");
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) win32::throw_last_error(L"GetDefaultPrinterW");
    name.resize(size > 0 ? size - 1 : 0);
    win32::unique_hdc dc(::CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr));
    if (!dc) win32::throw_last_error(L"CreateDCW");
    return dc;
}

// What the file's own bytes say before any decoder is given it.
struct PictureHeader {
    DeclaredSize size;
    std::optional<int> orientation;
};

// Reads on from the end of `head` until it holds `bytes` or the file ends.
void read_more(HANDLE file, std::vector<std::uint8_t>& head, DWORD bytes) {
    std::size_t filled = head.size();
    head.resize(bytes);
    while (filled < head.size()) {
        DWORD read = 0;
        if (!::ReadFile(file, head.data() + filled, static_cast<DWORD>(head.size() - filled), &read, nullptr))
            win32::throw_last_error(L"ReadFile");
        if (read == 0) break;
        filled += read;
    }
    head.resize(filled);
}

PictureHeader read_picture_header(const std::wstring& path) {
    win32::unique_handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) fail(u"文件不存在");
        throw win32::win32_error(L"CreateFileW", error);
    }
    std::vector<std::uint8_t> head;
    read_more(file.get(), head, usual_head_bytes);
    auto size = read_jpeg_frame_size(head);
    if (!size && head.size() == usual_head_bytes) {
        read_more(file.get(), head, longest_head_bytes);
        size = read_jpeg_frame_size(head);
    }
    if (!size) fail(u"不是 JPEG 图片");
    return {*size, read_exif_orientation(head)};
}

// What can still be committed, and in a 32-bit process the address space that is left.
std::uint64_t available_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) win32::throw_last_error(L"GlobalMemoryStatusEx");
    return std::min(status.ullAvailPageFile, status.ullAvailVirtual);
}

void refuse_unless_it_fits(std::uint32_t width, std::uint32_t height) {
    switch (judge_picture_size(width, height, available_memory())) {
        case PictureSizeVerdict::Fits: return;
        case PictureSizeVerdict::NoArea: fail(u"图片没有像素：" + size_text(width, height));
        case PictureSizeVerdict::TooManyPixels: fail(u"图片太大：" + size_text(width, height));
        case PictureSizeVerdict::TooLittleMemory: fail(u"内存不足，无法打印图片：" + size_text(width, height));
    }
}

// The picture as 32-bit pixels (blue, green, red, unused), bottom row first.
struct DecodedPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<std::uint8_t[]> pixels;  // left as the decoder fills it, never zeroed first
    std::size_t bytes = 0;
    std::span<const std::uint8_t> view() const { return {pixels.get(), bytes}; }
};

DecodedPicture decode_jpeg(const std::wstring& file) {
    win32::com_ptr<IWICImagingFactory> factory;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                             factory.put_void()),
          u"没有图片解码器");
    win32::com_ptr<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                             decoder.put()),
          u"图片无法打开");
    GUID container{};
    check(decoder->GetContainerFormat(&container), u"图片格式不明");
    if (container != GUID_ContainerFormatJpeg) fail(u"不是 JPEG 图片");
    win32::com_ptr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.put()), u"图片没有帧");
    // The decoder's own figure governs what it will decode; judged again before a pixel is.
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height), u"图片尺寸无法读取");
    refuse_unless_it_fits(width, height);
    // 32-bit BGR: a device-independent bitmap's layout without row padding, reached from colour
    // and grey pictures alike (by Wine's converter too).
    win32::com_ptr<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(converter.put()), u"没有像素格式转换器");
    check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          u"图片无法转换");

    // Sides and bytes were judged to fit the row arithmetic and the address space.
    DecodedPicture picture;
    picture.width = static_cast<std::int32_t>(width);
    picture.height = static_cast<std::int32_t>(height);
    const UINT stride = width * 4;
    picture.bytes = static_cast<std::size_t>(stride) * height;
    picture.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(picture.bytes);
    // Row by row, so the buffer holds the bottom row first like a device-independent bitmap.
    for (UINT y = 0; y < height; ++y) {
        const WICRect row{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        check(converter->CopyPixels(&row, stride, stride,
                                    picture.pixels.get() + static_cast<std::size_t>(height - 1 - y) * stride),
              u"图片无法解码");
    }
    return picture;
}

// A print job that is aborted unless it was ended.
class PrintJob {
public:
    PrintJob(HDC dc, const wchar_t* title) : dc_(dc) {
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = title;
        if (::StartDocW(dc_, &info) <= 0) win32::throw_last_error(L"StartDocW");
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob() {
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
    const int lines =
        ::StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0,
                        picture.width, picture.height, picture.bits, &info, DIB_RGB_COLORS, SRCCOPY);
    if (lines == 0 || lines == static_cast<int>(GDI_ERROR)) win32::throw_last_error(L"StretchDIBits");
}

PicturePlacement place(PictureSize decoded, std::optional<int> orientation, PageSizeMm page, HDC printer) {
    try {
        return place_picture(decoded, orientation, page,
                             {::GetDeviceCaps(printer, LOGPIXELSX), ::GetDeviceCaps(printer, LOGPIXELSY)});
    } catch (const std::range_error&) {
        fail(u"页面尺寸无效：" + number(static_cast<std::uint32_t>(page.width)) + u" x " +
             number(static_cast<std::uint32_t>(page.height)) + u" 毫米");
    }
}

void print_one_copy(const std::wstring& file, PageSizeMm page) {
    const win32::unique_hdc printer = default_printer_dc();
    // The file's own header is judged before a decoder sees the file: a decoder may decode the
    // whole frame on opening (Wine's does, into a buffer sized in 32 bits).
    const PictureHeader header = read_picture_header(file);
    refuse_unless_it_fits(header.size.width, header.size.height);

    const win32::com_apartment com;  // the decoder's; an apartment already there is joined
    DecodedPicture decoded = decode_jpeg(file);
    const PicturePlacement placement = place({decoded.width, decoded.height}, header.orientation, page, printer.get());

    Bgr24Bitmap turned;
    DrawablePicture drawable{decoded.width, decoded.height, decoded.pixels.get(), 32, false};
    if (placement.turn != PictureTurn{}) {
        turned = turn_bitmap(decoded.view(), decoded.width, decoded.height, placement.turn);
        decoded.pixels.reset();  // one whole-picture buffer at a time
        drawable = {turned.width, turned.height, turned.pixels.data(), 24, true};
    }

    PrintJob job(printer.get(), ui::kPictureJobTitle);
    if (::StartPage(printer.get()) <= 0) win32::throw_last_error(L"StartPage");
    draw_picture(printer.get(), drawable, placement.target);
    win32::process_pending_messages();
    if (::EndPage(printer.get()) <= 0) win32::throw_last_error(L"EndPage");
    job.end();
}

// The reason of the failure being handled, in the words of the system that failed.
std::u16string reason_of_current_failure() {
    try {
        throw;
    } catch (const PrintFailure& failure) {
        return failure.reason();
    } catch (const win32::win32_error& error) {
        const std::u16string text = win32::u16(win32::system_text(error.code()));
        return text.empty() ? u"Windows 错误 " + number(error.code()) : text;
    } catch (const std::bad_alloc&) {
        return u"内存不足";
    } catch (const std::exception& error) {
        return win32::u16(win32::from_utf8(error.what()));
    } catch (...) {
        return u"未知错误";
    }
}

}  // namespace

void print_picture(HWND owner, const std::wstring& path, PageSizeMm page) {
    std::u16string reason;
    try {
        print_one_copy(path, page);
        return;
    } catch (...) {
        try {
            reason = reason_of_current_failure();
        } catch (...) {  // no memory left even for the text
        }
    }
    win32::show_information(owner, ui::kPictureFailureMessage);
    throw PrintFailure(std::move(reason));
}

}  // namespace batch_print
