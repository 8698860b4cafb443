#include "batch_print/ui/core/window_bounds.h"

#include <algorithm>
#include <cstdint>

namespace batch_print {
namespace {

// Sums in 64 bits: handed-over values may be anything a 32-bit number holds.
struct Span64 {
    std::int64_t low;
    std::int64_t high;  // one past the end
};

// An empty or negative size counts as one pixel: the corner is what must be reachable.
Span64 horizontal(const WindowBounds& b) { return {b.left, std::int64_t{b.left} + std::max(b.width, 1)}; }
Span64 vertical(const WindowBounds& b) { return {b.top, std::int64_t{b.top} + std::max(b.height, 1)}; }

bool overlap(Span64 a, Span64 b) { return a.low < b.high && b.low < a.high; }

// How far apart two spans are; 0 when they touch or overlap.
double gap(Span64 a, Span64 b) {
    return static_cast<double>(std::max({std::int64_t{0}, b.low - a.high, a.low - b.high}));
}

// The span moved into the area, shortened to the area where it is longer.
void fit_into(int& start, int& length, int area_start, int area_end) {
    const int area_length = area_end - area_start;
    length = std::min(length, area_length);
    start = static_cast<int>(std::clamp<std::int64_t>(start, area_start, std::int64_t{area_end} - length));
}

}  // namespace

WindowBounds handed_over_bounds(WindowBounds current, std::optional<int> left, std::optional<int> top,
                                std::optional<int> width, std::optional<int> height) {
    if (left) current.left = *left;
    if (top) current.top = *top;
    if (width) current.width = *width;
    if (height) current.height = *height;
    return current;
}

WindowBounds onto_a_monitor(WindowBounds bounds, std::span<const WorkArea> work_areas) {
    const WorkArea* nearest = nullptr;
    double nearest_distance = 0;
    for (const WorkArea& area : work_areas) {
        const Span64 across{area.left, area.right};
        const Span64 down{area.top, area.bottom};
        if (overlap(horizontal(bounds), across) && overlap(vertical(bounds), down)) return bounds;
        const double dx = gap(horizontal(bounds), across);
        const double dy = gap(vertical(bounds), down);
        const double distance = dx * dx + dy * dy;
        if (!nearest || distance < nearest_distance) {
            nearest = &area;
            nearest_distance = distance;
        }
    }
    if (!nearest) return bounds;
    fit_into(bounds.left, bounds.width, nearest->left, nearest->right);
    fit_into(bounds.top, bounds.height, nearest->top, nearest->bottom);
    return bounds;
}

}  // namespace batch_print
