#include "batch_print/picture/picture_printing.h"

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

#include "batch_print/outside_names.h"
#include "batch_print/picture/core/area_downscale.h"
#include "batch_print/picture/core/exif_orientation.h"
#include "batch_print/picture/core/jpeg_frame_size.h"
#include "batch_print/picture/core/jpeg_scaled_sizes.h"
#include "batch_print/picture/core/picture_placement.h"
#include "batch_print/picture/core/picture_size_limit.h"
#include "batch_print/picture/core/rotate_bitmap.h"
#include "batch_print/picture/wic_source_transform.h"
#include "batch_print/run/core/entry_outcome.h"
#include "batch_print/run/core/print_failure.h"
#include "common/utf.h"
#include "win32/com_apartment.h"
#include "win32/com_error.h"
#include "win32/com_ptr.h"
#include "win32/default_printer.h"
#include "win32/message_box.h"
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

std::u16string size_text(std::uint32_t width, std::uint32_t height) {
    return text::decimal(width) + u" x " + text::decimal(height) + u" 像素";
}

// The decoder's failures: its own text where the system has one, the step otherwise, and the code.
void check(HRESULT result, const char16_t* step) {
    if (SUCCEEDED(result)) return;
    const std::u16string text = win32::u16(win32::system_text(static_cast<DWORD>(result)));
    fail((text.empty() ? std::u16string(step) : text) + u" (" + win32::u16(win32::hresult_text(result)) + u")");
}

win32::unique_hdc default_printer_dc() {
    const std::optional<std::wstring> name = win32::default_printer_name();
    if (!name) fail(u"没有默认打印机");
    win32::unique_hdc dc(::CreateDCW(L"WINSPOOL", name->c_str(), nullptr, nullptr));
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
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) fail(kMissingFileReason);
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

// `width` and `height` are the picture's own, whatever size was judged.
void refuse_unless_it_fits(PictureSizeVerdict verdict, std::uint32_t width, std::uint32_t height) {
    switch (verdict) {
        case PictureSizeVerdict::Fits: return;
        case PictureSizeVerdict::NoArea: fail(u"图片没有像素：" + size_text(width, height));
        case PictureSizeVerdict::TooManyPixels: fail(u"图片太大：" + size_text(width, height));
        case PictureSizeVerdict::TooLittleMemory: fail(u"内存不足，无法打印图片：" + size_text(width, height));
    }
}

// Rows handed from the decoder to the scaler at a time: JPEG's blocks are 8 or 16 rows high.
constexpr UINT band_rows = 16;

// The decoder of a JPEG file and its first frame, opened; nothing decoded yet (Wine's decoder
// decodes the whole frame on opening, so the file's header was judged before).
struct OpenedFrame {
    win32::com_ptr<IWICImagingFactory> factory;
    win32::com_ptr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
};

OpenedFrame open_jpeg(const std::wstring& file) {
    OpenedFrame opened;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                             opened.factory.put_void()),
          u"没有图片解码器");
    win32::com_ptr<IWICBitmapDecoder> decoder;
    check(opened.factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                    decoder.put()),
          u"图片无法打开");
    GUID container{};
    check(decoder->GetContainerFormat(&container), u"图片格式不明");
    if (container != GUID_ContainerFormatJpeg) fail(u"不是 JPEG 图片");
    check(decoder->GetFrame(0, opened.frame.put()), u"图片没有帧");
    // The decoder's own figure governs what it will decode; judged again before a pixel is.
    check(opened.frame->GetSize(&opened.width, &opened.height), u"图片尺寸无法读取");
    refuse_unless_it_fits(judge_declared_size(opened.width, opened.height), opened.width, opened.height);
    return opened;
}

// 32-bit BGR is reached from colour and grey pictures alike (also under Wine).
win32::com_ptr<IWICFormatConverter> bgrx_converter(const OpenedFrame& opened) {
    win32::com_ptr<IWICFormatConverter> converter;
    check(opened.factory->CreateFormatConverter(converter.put()), u"没有像素格式转换器");
    check(converter->Initialize(opened.frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          u"图片无法转换");
    return converter;
}

// The picture as 32-bit pixels (blue, green, red, unused), bottom row first.
struct DecodedPicture {
    std::unique_ptr<std::uint8_t[]> pixels;  // left as the decoder fills it, never zeroed first
    std::size_t bytes = 0;
    std::span<const std::uint8_t> view() const { return {pixels.get(), bytes}; }
};

// Every pixel, at the size the file has. The decoder goes when this returns.
DecodedPicture decode_whole(OpenedFrame opened) {
    const win32::com_ptr<IWICFormatConverter> converter = bgrx_converter(opened);
    // Sides and bytes were judged to fit the row arithmetic and the address space.
    DecodedPicture picture;
    const UINT stride = opened.width * 4;
    picture.bytes = static_cast<std::size_t>(stride) * opened.height;
    picture.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(picture.bytes);
    // Row by row, so the buffer holds the bottom row first like a device-independent bitmap.
    for (UINT y = 0; y < opened.height; ++y) {
        const WICRect row{0, static_cast<INT>(y), static_cast<INT>(opened.width), 1};
        check(converter->CopyPixels(&row, stride, stride,
                                    picture.pixels.get() + static_cast<std::size_t>(opened.height - 1 - y) * stride),
              u"图片无法解码");
    }
    return picture;
}

// Decodes `decoded` (the decoder's rows, copied by `copy_rows`) band by band into the scaler.
template <class CopyRows>
Bgrx32Picture scale_in_bands(PictureSize decoded, SourcePixels pixels, PictureSize target, CopyRows copy_rows) {
    AreaDownscaler scaler(decoded, target, pixels);
    const UINT stride = (static_cast<UINT>(decoded.width) * static_cast<UINT>(pixels) + 3) & ~3u;
    const auto band = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(stride) * band_rows);
    for (std::int32_t y = 0; y < decoded.height; y += static_cast<std::int32_t>(band_rows)) {
        const auto rows = std::min<std::int32_t>(static_cast<std::int32_t>(band_rows), decoded.height - y);
        const WICRect rect{0, y, decoded.width, rows};
        const UINT bytes = stride * static_cast<UINT>(rows);
        check(copy_rows(rect, stride, bytes, band.get()), u"图片无法解码");
        scaler.add_rows({band.get(), bytes}, stride, rows);
    }
    return scaler.take();
}

// A size the decoder reaches by scaling while it decodes (a JPEG decoder: 1/2, 1/4, 1/8 of each
// side): the smallest that stays at or above `target`, with a pixel format the scaler reads.
struct DecoderScaling {
    PictureSize size;
    WICPixelFormatGUID format;
    SourcePixels pixels;
};

std::optional<DecoderScaling> decoder_scaling(IWICBitmapSourceTransform& transform, const OpenedFrame& opened,
                                              PictureSize target) {
    const PictureSize picture{static_cast<std::int32_t>(opened.width), static_cast<std::int32_t>(opened.height)};
    for (const PictureSize wanted : jpeg_scaled_sizes_at_least(picture, target)) {
        UINT width = static_cast<UINT>(wanted.width);
        UINT height = static_cast<UINT>(wanted.height);
        if (FAILED(transform.GetClosestSize(&width, &height))) return std::nullopt;
        if (width < static_cast<UINT>(target.width) || height < static_cast<UINT>(target.height)) continue;
        if (width >= opened.width && height >= opened.height) return std::nullopt;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        if (FAILED(transform.GetClosestPixelFormat(&format))) return std::nullopt;
        SourcePixels pixels{};
        if (format == GUID_WICPixelFormat24bppBGR)
            pixels = SourcePixels::Bgr24;
        else if (format == GUID_WICPixelFormat8bppGray)
            pixels = SourcePixels::Grey8;
        else if (format == GUID_WICPixelFormat32bppBGR || format == GUID_WICPixelFormat32bppBGRA)
            pixels = SourcePixels::Bgrx32;
        else
            return std::nullopt;  // CMYK and the like: only the format converter reads them
        BOOL upright = FALSE;
        if (FAILED(transform.DoesSupportTransform(WICBitmapTransformRotate0, &upright)) || !upright)
            return std::nullopt;
        return DecoderScaling{{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}, format, pixels};
    }
    return std::nullopt;
}

// The picture scaled down to `target`: decoded at a smaller size where the decoder can, and in
// bands of rows, so the whole decoded picture is never held here. The decoder goes when this
// returns.
Bgrx32Picture decode_scaled(OpenedFrame opened, PictureSize target, PictureRoute& route) {
    route.banded = true;
    win32::com_ptr<IWICBitmapSourceTransform> transform;
    if (SUCCEEDED(opened.frame->QueryInterface(__uuidof(IWICBitmapSourceTransform), transform.put_void()))) {
        if (auto scaling = decoder_scaling(*transform.get(), opened, target)) {
            route.decoder_scaled = true;
            route.decoded_width = scaling->size.width;
            route.decoded_height = scaling->size.height;
            return scale_in_bands(scaling->size, scaling->pixels, target,
                                  [&](const WICRect& rect, UINT stride, UINT bytes, BYTE* buffer) {
                                      return transform->CopyPixels(&rect, static_cast<UINT>(scaling->size.width),
                                                                   static_cast<UINT>(scaling->size.height),
                                                                   &scaling->format, WICBitmapTransformRotate0, stride,
                                                                   bytes, buffer);
                                  });
        }
    }
    const win32::com_ptr<IWICFormatConverter> converter = bgrx_converter(opened);
    const PictureSize decoded{static_cast<std::int32_t>(opened.width), static_cast<std::int32_t>(opened.height)};
    route.decoded_width = decoded.width;
    route.decoded_height = decoded.height;
    return scale_in_bands(decoded, SourcePixels::Bgrx32, target,
                          [&](const WICRect& rect, UINT stride, UINT bytes, BYTE* buffer) {
                              return converter->CopyPixels(&rect, stride, bytes, buffer);
                          });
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

// The pixels to draw: the held 32-bit picture as it is, or the turned 24-bit one.
struct DrawablePicture {
    std::int32_t width;
    std::int32_t height;
    const void* bits;
    WORD bits_per_pixel;
    bool top_row_first;
};

void draw_picture(HDC dc, const DrawablePicture& picture, const DotRect& target) {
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

PicturePlacement place(PictureSize decoded, std::optional<int> orientation, PageSizeMm page,
                       const PrinterSheet& printer) {
    try {
        return place_picture(decoded, orientation, page, printer);
    } catch (const std::range_error&) {
        fail(u"页面尺寸无效：" + text::decimal(static_cast<std::uint32_t>(page.width)) + u" x " +
             text::decimal(static_cast<std::uint32_t>(page.height)) + u" 毫米");
    }
}

// The target rectangle's size in the decoded picture's own orientation, before it is turned.
PictureSize unturned_target(const PicturePlacement& placement) {
    const PictureSize target{placement.target.right - placement.target.left,
                             placement.target.bottom - placement.target.top};
    return turns_sides(placement.turn) ? PictureSize{target.height, target.width} : target;
}

}  // namespace

// The picture made ready for one printer: placed on its sheet, and its pixels decoded, scaled
// and turned as they are drawn. Only the buffer that is drawn is kept.
struct PictureCopies::Prepared {
    PrinterSheet printer;
    PicturePlacement placement;
    PictureRoute route;
    Bgrx32Picture scaled;
    DecodedPicture whole;
    Bgr24Bitmap turned;
    DrawablePicture drawable{};
};

std::unique_ptr<PictureCopies::Prepared> PictureCopies::prepare(const std::wstring& file, PageSizeMm page,
                                                                const PrinterSheet& printer, PictureDetail detail) {
    // The file's own header is judged before a decoder sees the file: Wine's decodes the whole
    // frame on opening, into a buffer sized in 32 bits.
    const PictureHeader header = read_picture_header(file);
    refuse_unless_it_fits(judge_declared_size(header.size.width, header.size.height), header.size.width,
                          header.size.height);

    const win32::com_apartment com;  // the decoder's; an apartment already there is joined
    OpenedFrame opened = open_jpeg(file);
    const PictureSize decoded{static_cast<std::int32_t>(opened.width), static_cast<std::int32_t>(opened.height)};
    auto prepared = std::make_unique<Prepared>();
    prepared->printer = printer;
    prepared->placement = place(decoded, header.orientation, page, printer);
    const PicturePlacement& placement = prepared->placement;
    PictureRoute& route = prepared->route;

    // A picture larger than its rectangle in printer dots is scaled down to it before the turn,
    // so the turn and the page handle no more pixels than the printer prints.
    const PictureSize target = unturned_target(placement);
    const bool scaled =
        detail == PictureDetail::PrinterPixels && (target.width < decoded.width || target.height < decoded.height);
    const PictureSize held =
        scaled ? PictureSize{std::min(target.width, decoded.width), std::min(target.height, decoded.height)} : decoded;
    const bool turned = placement.turn != PictureTurn{};
    refuse_unless_it_fits(
        judge_held_size({static_cast<std::uint32_t>(held.width), static_cast<std::uint32_t>(held.height), turned,
                         scaled, opened.width, band_rows},
                        available_memory()),
        opened.width, opened.height);

    std::span<const std::uint8_t> pixels;
    if (scaled) {
        prepared->scaled = decode_scaled(std::move(opened), held, route);
        pixels = prepared->scaled.pixels;
    } else {
        route.decoded_width = decoded.width;
        route.decoded_height = decoded.height;
        prepared->whole = decode_whole(std::move(opened));
        pixels = prepared->whole.view();
    }

    prepared->drawable = {held.width, held.height, pixels.data(), 32, false};
    if (turned) {
        prepared->turned = turn_bitmap(pixels, held.width, held.height, placement.turn);
        // One picture buffer at a time besides the turned one.
        prepared->scaled = Bgrx32Picture{};
        prepared->whole = DecodedPicture{};
        prepared->drawable = {prepared->turned.width, prepared->turned.height, prepared->turned.pixels.data(), 24,
                              true};
    }
    route.sent_width = prepared->drawable.width;
    route.sent_height = prepared->drawable.height;
    return prepared;
}

namespace {

void print_job(HDC printer, const DrawablePicture& picture, const DotRect& target) {
    PrintJob job(printer, ui::kPictureJobTitle);
    if (::StartPage(printer) <= 0) win32::throw_last_error(L"StartPage");
    draw_picture(printer, picture, target);
    if (::EndPage(printer) <= 0) win32::throw_last_error(L"EndPage");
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
        return text.empty() ? u"Windows 错误 " + text::decimal(error.code()) : text;
    } catch (const std::bad_alloc&) {
        return u"内存不足";
    } catch (const std::exception& error) {
        return win32::u16(win32::from_utf8(error.what()));
    } catch (...) {
        return u"未知错误";
    }
}

}  // namespace

PrinterSheet printer_sheet(HDC printer) {
    return {{::GetDeviceCaps(printer, LOGPIXELSX), ::GetDeviceCaps(printer, LOGPIXELSY)},
            {::GetDeviceCaps(printer, PHYSICALWIDTH), ::GetDeviceCaps(printer, PHYSICALHEIGHT)},
            ::GetDeviceCaps(printer, PHYSICALOFFSETX),
            ::GetDeviceCaps(printer, PHYSICALOFFSETY),
            {::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES)}};
}

PictureCopies::PictureCopies(HWND owner, std::wstring path, PageSizeMm page, PictureFailureMessage message,
                             PictureDetail detail)
    : owner_(owner), path_(std::move(path)), page_(page), message_(message), detail_(detail) {}

PictureCopies::~PictureCopies() = default;

// The pixels are made again only for a printer whose paper differs from the one they were made
// for (the default printer changed between two copies).
void PictureCopies::print_copy_or_throw() {
    const win32::unique_hdc printer = default_printer_dc();
    const PrinterSheet sheet = printer_sheet(printer.get());
    if (!prepared_ || prepared_->printer != sheet) {
        prepared_.reset();  // one picture's pixels at a time
        prepared_ = prepare(path_, page_, sheet, detail_);
    }
    print_job(printer.get(), prepared_->drawable, prepared_->placement.target);
}

void PictureCopies::print_copy(PictureRoute* route) {
    std::u16string reason;
    try {
        print_copy_or_throw();
        if (route) *route = prepared_->route;
        return;
    } catch (...) {
        try {
            reason = reason_of_current_failure();
        } catch (...) {  // no memory left even for the text
        }
    }
    if (message_ == PictureFailureMessage::Shown) win32::show_information(owner_, ui::kPictureFailureMessage);
    throw PrintFailure(std::move(reason));
}

}  // namespace batch_print
