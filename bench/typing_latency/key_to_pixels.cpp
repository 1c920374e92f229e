// Key press to pixels on the X display: presses keys through XTEST and watches a rectangle of the
// screen until its pixels change. Both ends are seen from outside the app, on one clock, so the
// figure holds whatever the app, its web process and the toolkit do between them.
//
//   key_to_pixels locate R G B
//       prints "X Y" of the first screen pixel of that colour (the caller paints a marker there)
//   key_to_pixels type X Y W H PACE_MS KEY...
//       for each KEY (an X key name, "shift+" in front for a shifted key): waits until PACE_MS have
//       passed since the last press, takes the rectangle, presses and releases the key, and polls the
//       rectangle until it differs; prints one line per key: the milliseconds from the press to the
//       first changed picture ("-1" when nothing changed within a second)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "key_to_pixels: %s\n", what.c_str());
    std::exit(2);
}

// One shared-memory image of a screen rectangle, grabbed again and again without copies through the socket.
class Grabber {
  public:
    Grabber(Display* display, int x, int y, int width, int height) : display_(display), x_(x), y_(y) {
        const int screen = DefaultScreen(display);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                 ZPixmap, nullptr, &info_, width, height);
        if (image_ == nullptr) fail("XShmCreateImage failed");
        info_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
        if (info_.shmid < 0) fail("shmget failed");
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        if (!XShmAttach(display, &info_)) fail("XShmAttach failed");
        XSync(display, False);
        // Marked for removal now: the segment goes away with the last detach, also on a crash.
        shmctl(info_.shmid, IPC_RMID, nullptr);
    }
    ~Grabber() {
        XShmDetach(display_, &info_);
        XDestroyImage(image_);
        shmdt(info_.shmaddr);
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    std::string_view grab() {
        if (!XShmGetImage(display_, DefaultRootWindow(display_), image_, x_, y_, AllPlanes))
            fail("XShmGetImage failed");
        return {image_->data, static_cast<size_t>(image_->bytes_per_line) * image_->height};
    }

  private:
    Display* display_;
    int x_, y_;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
};

struct Key {
    KeyCode code;
    bool shift;
};

Key parse_key(Display* display, std::string_view name) {
    bool shift = false;
    if (name.starts_with("shift+")) {
        shift = true;
        name.remove_prefix(6);
    }
    KeySym sym = XStringToKeysym(std::string(name).c_str());
    // A printable ASCII character stands for itself: its key symbol has the same value.
    if (sym == NoSymbol && name.size() == 1 && name[0] > 0x20 && name[0] < 0x7f)
        sym = static_cast<KeySym>(name[0]);
    if (sym == NoSymbol) fail("unknown key name: " + std::string(name));
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0) fail("no key code for: " + std::string(name));
    // A name that is only on the shifted level of its key (such as "A" or "parenleft") needs Shift too.
    if (XkbKeycodeToKeysym(display, code, 0, 0) != sym) shift = true;
    return {code, shift};
}

void press(Display* display, Key key, KeyCode shift_code) {
    if (key.shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display, key.code, True, CurrentTime);
    XTestFakeKeyEvent(display, key.code, False, CurrentTime);
    if (key.shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
    XFlush(display);
}

int locate(Display* display, unsigned r, unsigned g, unsigned b) {
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) fail("XGetImage failed");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            if (((pixel >> 16) & 0xff) == r && ((pixel >> 8) & 0xff) == g && (pixel & 0xff) == b) {
                std::printf("%d %d\n", x, y);
                XDestroyImage(image);
                return 0;
            }
        }
    }
    XDestroyImage(image);
    std::fprintf(stderr, "key_to_pixels: colour not found on the screen\n");
    return 1;
}

int type(Display* display, int argc, char** argv) {
    if (argc < 6) fail("usage: type X Y W H PACE_MS KEY...");
    const int x = std::atoi(argv[0]), y = std::atoi(argv[1]), w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    const auto pace = std::chrono::milliseconds(std::atoi(argv[4]));
    if (w <= 0 || h <= 0) fail("empty rectangle");
    std::vector<Key> keys;
    for (int i = 5; i < argc; ++i) keys.push_back(parse_key(display, argv[i]));
    const KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);

    Grabber grabber(display, x, y, w, h);
    std::string before;
    auto last_press = Clock::now() - pace;
    for (const Key& key : keys) {
        std::this_thread::sleep_until(last_press + pace);
        before.assign(grabber.grab());
        last_press = Clock::now();
        press(display, key, shift_code);
        double latency = -1;
        while (ms_between(last_press, Clock::now()) < 1000) {
            if (grabber.grab() != before) {
                latency = ms_between(last_press, Clock::now());
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::printf("%.2f\n", latency);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage: key_to_pixels locate R G B | type X Y W H PACE_MS KEY...");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) fail("cannot open the display");
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) fail("no XTEST extension");
    if (!XShmQueryExtension(display)) fail("no MIT-SHM extension");
    const std::string_view mode = argv[1];
    int rc = 2;
    if (mode == "locate" && argc == 5) {
        rc = locate(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (mode == "type") {
        rc = type(display, argc - 2, argv + 2);
    } else {
        fail("usage: key_to_pixels locate R G B | type X Y W H PACE_MS KEY...");
    }
    XCloseDisplay(display);
    return rc;
}
