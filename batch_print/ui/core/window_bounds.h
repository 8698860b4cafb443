#pragma once
// Where the main window goes when the hand-off settings give its position and size: screen
// pixels of the outer window, as handed over, kept reachable on some monitor.
#include <optional>
#include <span>

namespace batch_print {

struct WindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// A monitor's work area (the screen without the task bar), in screen pixels.
struct WorkArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Each handed-over value replaces the current one; the others stay.
WindowBounds handed_over_bounds(WindowBounds current, std::optional<int> left, std::optional<int> top,
                                std::optional<int> width, std::optional<int> height);

// Bounds that overlap some work area stay exactly as they are. Bounds on no monitor (one that
// was unplugged, or coordinates far outside) move onto the nearest work area, keeping the
// width and height where they fit and shrinking to the area where they do not. With no work
// area known, nothing moves.
WindowBounds onto_a_monitor(WindowBounds bounds, std::span<const WorkArea> work_areas);

}  // namespace batch_print
