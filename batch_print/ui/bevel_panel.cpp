/*
 * Draws a panel with two nested bevels and relays its children's messages to its own parent. The
 * two bevel kinds travel as one packed number through the creation parameter, are kept as the
 * window's user data and are unpacked at each paint, so there is no separate object to own or
 * free.
 */
#include "batch_print/ui/bevel_panel.h"

#include "win32/win32_error.h"
#include "win32/window_class.h"

namespace batch_print {
namespace {

constexpr wchar_t kClassName[] = L"TPanel";

// Four bits for each bevel: Raised outside and Lowered inside give 1 | (2 << 4) = 0x21, which
// outer_of and inner_of split back into 1 and 2.
LPARAM pack(Bevel outer, Bevel inner) { return static_cast<LPARAM>(outer) | (static_cast<LPARAM>(inner) << 4); }
Bevel outer_of(LONG_PTR packed) { return static_cast<Bevel>(packed & 0xF); }
Bevel inner_of(LONG_PTR packed) { return static_cast<Bevel>((packed >> 4) & 0xF); }

// One pixel: light top-left and dark bottom-right when raised, the other way round when lowered.
void draw_bevel(HDC dc, RECT& rect, Bevel bevel) {
    if (bevel == Bevel::None) return;
    ::DrawEdge(dc, &rect, bevel == Bevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

LRESULT CALLBACK panel_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCCREATE:
            ::SetWindowLongPtrW(window, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(window, &paint);
            RECT rect;
            ::GetClientRect(window, &rect);
            const auto packed = ::GetWindowLongPtrW(window, GWLP_USERDATA);
            // Drawing an edge shrinks rect by its width, so the inner bevel lands just inside the
            // outer one.
            draw_bevel(dc, rect, outer_of(packed));
            draw_bevel(dc, rect, inner_of(packed));
            ::EndPaint(window, &paint);
            return 0;
        }
        // The bevels follow the edges, so a new size needs the entire panel redrawn.
        case WM_SIZE: ::InvalidateRect(window, nullptr, TRUE); break;
        // Sent, not posted, because the parent's result must go back to the control; for the
        // colour messages it is the background brush.
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_DRAWITEM: return ::SendMessageW(::GetParent(window), message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

HWND create_bevel_panel(HWND parent, int id, Bevel outer, Bevel inner) {
    win32::register_window_class(kClassName, panel_procedure);
    // Its controls take part in the window's Tab order.
    HWND panel = ::CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"",
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   reinterpret_cast<void*>(pack(outer, inner)));
    if (!panel) win32::throw_last_error(L"无法创建面板。");
    return panel;
}

}  // namespace batch_print
