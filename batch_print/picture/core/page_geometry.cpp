#include "batch_print/picture/core/page_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace batch_print {
namespace {

// 0.3937008 / 10 turns millimetres into inches; the product is taken in extended precision
// where the compiler has it, so 210 mm at 600 dpi is 4960 dots and not one less.
std::int32_t millimetres_to_dots(std::int32_t millimetres, std::int32_t dpi) {
    if (millimetres <= 0 || dpi <= 0) throw std::range_error("page size in printer dots is out of range");
    const long double dots = static_cast<long double>(millimetres) * 0.3937008L * dpi / 10;
    const long double truncated = std::trunc(dots);
    if (!(truncated >= 1 && truncated <= std::numeric_limits<std::int32_t>::max())) {
        throw std::range_error("page size in printer dots is out of range");
    }
    return static_cast<std::int32_t>(truncated);
}

std::int32_t truncate_to_dots(double value) {
    const double truncated = std::trunc(value);
    if (!(truncated >= 0 && truncated <= std::numeric_limits<std::int32_t>::max())) {
        throw std::range_error("drawn picture size is out of range");
    }
    return static_cast<std::int32_t>(truncated);
}

// One direction of the sheet, in 64 bits so that no sum of the device's numbers overflows.
struct Span {
    std::int64_t begin;
    std::int64_t end;
};

Span intersect(Span a, Span b) { return {std::max(a.begin, b.begin), std::min(a.end, b.end)}; }

// Where the printer prints in one direction: its printable span where it reports one, else the
// whole sheet, else (a device that reports neither) without bound.
Span printable_span(std::int32_t sheet, std::int32_t offset, std::int32_t printable) {
    constexpr std::int64_t unbounded = std::numeric_limits<std::int64_t>::max();
    const Span on_sheet{0, sheet > 0 ? sheet : unbounded};
    if (printable <= 0) return on_sheet;
    return intersect(on_sheet, {offset, static_cast<std::int64_t>(offset) + printable});
}

// The drawn side's start: centred on the page as the page alone would have it, then moved just
// enough to lie inside the printable span. `drawn` fits inside that span.
std::int32_t centred_start(std::int32_t page, std::int32_t drawn, std::int32_t span_begin, std::int32_t span_end) {
    const auto on_page = static_cast<std::int32_t>((static_cast<std::int64_t>(page) - drawn) / 2);
    return std::clamp(on_page, span_begin, span_end - drawn);
}

}  // namespace

PageDots PageGeometry::page_size(std::int32_t width_mm, std::int32_t height_mm, std::int32_t dpi_x,
                                 std::int32_t dpi_y) {
    return {millimetres_to_dots(width_mm, dpi_x), millimetres_to_dots(height_mm, dpi_y)};
}

// Lengths compared as dots over dots per inch, crossed: with square dots it is the dots' own order.
bool PageGeometry::needs_turn(PictureSize picture, PageDots page, PrinterDpi dpi) {
    const std::int64_t page_width = static_cast<std::int64_t>(page.width) * dpi.down;
    const std::int64_t page_height = static_cast<std::int64_t>(page.height) * dpi.across;
    return picture.height < picture.width && page_width < page_height;
}

DotRect PageGeometry::printable_part(PageDots page, const PrinterSheet& printer) {
    const Span across = intersect({0, page.width},
                                  printable_span(printer.sheet.width, printer.printable_left, printer.printable.width));
    const Span down = intersect({0, page.height},
                                printable_span(printer.sheet.height, printer.printable_top, printer.printable.height));
    if (across.end <= across.begin || down.end <= down.begin) {
        throw std::range_error("the printer can print no part of the page");
    }
    // Inside the page, so each bound is a 32-bit number.
    return {static_cast<std::int32_t>(across.begin), static_cast<std::int32_t>(down.begin),
            static_cast<std::int32_t>(across.end), static_cast<std::int32_t>(down.end)};
}

// The scale is taken in dots across; a dot down is `down_per_across` of those long. With square
// dots that factor is exactly 1, so every figure is what it was before dots could differ.
DotRect PageGeometry::fit(PictureSize picture, PageDots page, PrinterDpi dpi, DotRect area) {
    const std::int64_t area_width = static_cast<std::int64_t>(area.right) - area.left;
    const std::int64_t area_height = static_cast<std::int64_t>(area.bottom) - area.top;
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    if (picture.width <= 0 || picture.height <= 0 || area_width <= 0 || area_height <= 0 || area_width > most ||
        area_height > most || dpi.across <= 0 || dpi.down <= 0) {
        throw std::range_error("picture or page has no area");
    }
    const double down_per_across = static_cast<double>(dpi.down) / dpi.across;
    const double rh = picture.height / (static_cast<double>(area_height) / down_per_across);
    const double rw = static_cast<double>(picture.width) / static_cast<double>(area_width);
    const double scale = rh >= rw ? rh : rw;
    // Rounding in the last bit must not carry a side one dot past the area.
    const auto drawn_width =
        static_cast<std::int32_t>(std::min<std::int64_t>(truncate_to_dots(picture.width / scale), area_width));
    const auto drawn_height = static_cast<std::int32_t>(
        std::min<std::int64_t>(truncate_to_dots(picture.height / scale * down_per_across), area_height));
    const std::int32_t left = centred_start(page.width, drawn_width, area.left, area.right);
    const std::int32_t top = centred_start(page.height, drawn_height, area.top, area.bottom);
    return {left, top, left + drawn_width, top + drawn_height};
}

}  // namespace batch_print
