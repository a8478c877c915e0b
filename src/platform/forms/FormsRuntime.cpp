/*
 * Brings GTK up once per process, with fontconfig aliases for two family names, and joins GLib's
 * default main context to the message pump through a poll group whose Prepare and Dispatch calls
 * pair up per pump level. It also runs event handlers under an exception guard and turns GDK key
 * values and modifier states into Windows virtual-key codes, shift masks and KeyPress character
 * codes.
 */
#include "platform/forms/FormsRuntime.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/MessagePump.h"
#include "platform/WindowSystem.h"

namespace forms {

namespace {

// Dispatches GLib's main context from the pump: prepare and query before the
// poll, check and dispatch after it (GLib's own iteration, with our poll).
class GlibGroup : public platform::PollGroup {
public:
    // Each call pushes one acquired_ entry, even when the context is busy, so the matching
    // Dispatch always has an entry to pop; priorities_ grows only when the context was acquired.
    void Prepare(std::vector<pollfd>& fds, int& timeoutMs) override {
        GMainContext* ctx = g_main_context_default();
        acquired_.push_back(g_main_context_acquire(ctx));
        if (!acquired_.back()) return;
        gint priority = 0;
        // A source is already ready, so the pump's poll must not block.
        if (g_main_context_prepare(ctx, &priority)) timeoutMs = 0;
        std::vector<GPollFD>& gfds = Scratch(acquired_.size() - 1);
        if (gfds.size() < 8) gfds.resize(8);
        gint glibTimeout = -1;
        gint n = 0;
        // Query returns the number of descriptors it needs; when that exceeds the buffer, the
        // buffer grows and the query is repeated. Example: 8 slots and 11 needed give a resize to
        // 11, and the second query returns 11, ending the loop.
        while ((n = g_main_context_query(ctx, priority, &glibTimeout, gfds.data(), static_cast<gint>(gfds.size()))) >
               static_cast<gint>(gfds.size()))
            gfds.resize(static_cast<size_t>(n));
        priorities_.push_back(priority);
        for (gint i = 0; i < n; ++i) fds.push_back(pollfd{gfds[i].fd, static_cast<short>(gfds[i].events), 0});
        // The smaller wait wins, and a negative value means no limit. Pump 50 ms with GLib 20 ms
        // gives 20; pump -1 with GLib 20 gives 20; GLib -1 leaves the pump's value.
        if (glibTimeout >= 0 && (timeoutMs < 0 || glibTimeout < timeoutMs)) timeoutMs = glibTimeout;
    }

    // Pops the entries of the innermost Prepare, so nested pumps pair each Dispatch with its own
    // Prepare in last-in, first-out order.
    void Dispatch(pollfd* fds, size_t count) override {
        const bool acquired = acquired_.back();
        acquired_.pop_back();
        if (!acquired) return;
        GMainContext* ctx = g_main_context_default();
        const gint priority = priorities_.back();
        priorities_.pop_back();
        // After the pop, acquired_.size() equals the level Prepare used, whose index was size - 1
        // before the pop.
        std::vector<GPollFD>& gfds = Scratch(acquired_.size());
        if (gfds.size() < count) gfds.resize(count);
        for (size_t i = 0; i < count; ++i)
            gfds[i] = GPollFD{fds[i].fd, static_cast<gushort>(fds[i].events), static_cast<gushort>(fds[i].revents)};
        if (g_main_context_check(ctx, priority, gfds.data(), static_cast<gint>(count))) g_main_context_dispatch(ctx);
        // Pairs with the successful acquire in Prepare; a level that failed to acquire returned
        // before this point.
        g_main_context_release(ctx);
    }

private:
    // GLib's descriptor list for the poll at this nesting level, kept between
    // polls so that a quiet frame allocates nothing.
    std::vector<GPollFD>& Scratch(size_t level) {
        while (scratch_.size() <= level) scratch_.emplace_back();
        return scratch_[level];
    }

    // One entry per poll in progress (pumps nest inside dispatched handlers).
    std::vector<bool> acquired_;
    std::vector<gint> priorities_;
    // A deque keeps references to existing levels valid while a nested level appends one.
    std::deque<std::vector<GPollFD>> scratch_;
};

void AliasFamilies() {
    static const char* const kAliases =
        "<?xml version=\"1.0\"?><fontconfig>"
        "<alias binding=\"same\"><family>宋体</family><prefer><family>AR PL UMing CN</family>"
        "<family>WenQuanYi Zen Hei</family></prefer></alias>"
        "<alias binding=\"same\"><family>黑体</family><prefer><family>WenQuanYi Zen Hei</family>"
        "</prefer></alias>"
        "</fontconfig>";
    // Loads the aliases into the current configuration; Init's static guard runs this only once.
    FcInit();
    FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kAliases), FcTrue);
}

bool gReady = false;

}  // namespace

bool Init() {
    if (gReady) return true;
    // A function-local static runs AliasFamilies on the first call only, even when the GTK start
    // below fails and Init is called again.
    static const bool aliased = (AliasFamilies(), true);
    (void)aliased;
    // On failure gReady stays false, so a later Init tries GTK again.
    if (!gtk_init_check(nullptr, nullptr)) return false;
    // The group lives for the whole process and is added only once, because gReady is set after
    // it.
    static GlibGroup group;
    platform::QueuePump::AddGroup(&group);
    gReady = true;
    return true;
}

bool Ready() { return gReady; }

std::function<void(const std::exception&)> OnHandlerError;

// Failures not derived from std::exception reach OnHandlerError as a runtime_error; with no
// receiver set, the failure is dropped.
void RaiseGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        if (OnHandlerError) OnHandlerError(e);
    } catch (...) {
        if (OnHandlerError) OnHandlerError(std::runtime_error("unknown failure in an event handler"));
    }
}

int32_t VirtualKeyFromGdk(unsigned k) {
    // Both letter cases give the upper-case code: GDK_KEY_b and GDK_KEY_B both give 'B'. F5 gives
    // 0x70 + 4 = 0x74.
    if (k >= GDK_KEY_a && k <= GDK_KEY_z) return 'A' + static_cast<int32_t>(k - GDK_KEY_a);
    if (k >= GDK_KEY_A && k <= GDK_KEY_Z) return 'A' + static_cast<int32_t>(k - GDK_KEY_A);
    if (k >= GDK_KEY_0 && k <= GDK_KEY_9) return '0' + static_cast<int32_t>(k - GDK_KEY_0);
    if (k >= GDK_KEY_F1 && k <= GDK_KEY_F12) return 0x70 + static_cast<int32_t>(k - GDK_KEY_F1);
    if (k >= GDK_KEY_KP_0 && k <= GDK_KEY_KP_9) return 0x60 + static_cast<int32_t>(k - GDK_KEY_KP_0);
    switch (k) {
        case GDK_KEY_BackSpace: return 0x08;
        case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return 0x09;
        case GDK_KEY_Return: case GDK_KEY_KP_Enter: return 0x0D;
        case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return 0x10;
        case GDK_KEY_Control_L: case GDK_KEY_Control_R: return 0x11;
        case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: return 0x12;
        case GDK_KEY_Pause: return 0x13;
        case GDK_KEY_Caps_Lock: return 0x14;
        case GDK_KEY_Escape: return 0x1B;
        case GDK_KEY_space: return 0x20;
        case GDK_KEY_Page_Up: return 0x21;
        case GDK_KEY_Page_Down: return 0x22;
        case GDK_KEY_End: return 0x23;
        case GDK_KEY_Home: return 0x24;
        case GDK_KEY_Left: return 0x25;
        case GDK_KEY_Up: return 0x26;
        case GDK_KEY_Right: return 0x27;
        case GDK_KEY_Down: return 0x28;
        case GDK_KEY_Insert: return 0x2D;
        case GDK_KEY_Delete: return 0x2E;
        case GDK_KEY_KP_Multiply: return 0x6A;
        case GDK_KEY_KP_Add: return 0x6B;
        case GDK_KEY_KP_Subtract: return 0x6D;
        case GDK_KEY_KP_Decimal: return 0x6E;
        case GDK_KEY_KP_Divide: return 0x6F;
        case GDK_KEY_Num_Lock: return 0x90;
        case GDK_KEY_Scroll_Lock: return 0x91;
        // A shifted symbol shares the code of its unshifted key, as both come from one physical
        // key.
        case GDK_KEY_semicolon: case GDK_KEY_colon: return 0xBA;
        case GDK_KEY_equal: case GDK_KEY_plus: return 0xBB;
        case GDK_KEY_comma: case GDK_KEY_less: return 0xBC;
        case GDK_KEY_minus: case GDK_KEY_underscore: return 0xBD;
        case GDK_KEY_period: case GDK_KEY_greater: return 0xBE;
        case GDK_KEY_slash: case GDK_KEY_question: return 0xBF;
        case GDK_KEY_grave: case GDK_KEY_asciitilde: return 0xC0;
        case GDK_KEY_bracketleft: case GDK_KEY_braceleft: return 0xDB;
        case GDK_KEY_backslash: case GDK_KEY_bar: return 0xDC;
        case GDK_KEY_bracketright: case GDK_KEY_braceright: return 0xDD;
        case GDK_KEY_apostrophe: case GDK_KEY_quotedbl: return 0xDE;
        default: return 0;
    }
}

int16_t ShiftFromGdk(unsigned state) {
    int16_t s = 0;
    if (state & GDK_SHIFT_MASK) s |= platform::vbShiftMask;
    if (state & GDK_CONTROL_MASK) s |= platform::vbCtrlMask;
    if (state & GDK_MOD1_MASK) s |= platform::vbAltMask;
    return s;
}

int32_t KeyAsciiFromGdk(unsigned keyval, unsigned state) {
    switch (keyval) {
        // These three answer before any modifier test, so Ctrl+Enter still gives 13.
        case GDK_KEY_BackSpace: return 8;
        case GDK_KEY_Return: case GDK_KEY_KP_Enter: return 13;
        case GDK_KEY_Escape: return 27;
        default: break;
    }
    const int32_t vk = VirtualKeyFromGdk(keyval);
    // Ctrl without Alt on a letter gives its position: Ctrl+C gives 'C' - 'A' + 1 = 3. Ctrl+Alt+C
    // falls to the next test and gives 0.
    if ((state & GDK_CONTROL_MASK) && !(state & GDK_MOD1_MASK) && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    if (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return 0;
    return static_cast<int32_t>(gdk_keyval_to_unicode(keyval));
}

}  // namespace forms
