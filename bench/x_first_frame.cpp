// Starts a program on the X server of $DISPLAY and prints, in milliseconds from the start, when its first
// top-level window was mapped and when that window first showed something: a pixel of it that is no longer
// the root's black (run the server with a black root, Xvfb -br). Then ends the program.
// With --text, it goes on until the window shows text: at least a few pixels of the text's colour, read back
// from the server, inside the given box of the window (all of it by default) of a window that already shows
// something, so a black text counts only once the window around it is painted.
//   x_first_frame [--text RRGGBB [--within X,Y,W,H]] <program> [args...]
// prints "map <ms>", "frame <ms>", with --text "text <ms>", and "cpu <ms>": the CPU time the program had
// used by then; exit status 1 on a failure
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Box {
    int x = 0, y = 0, width = 1 << 15, height = 1 << 15;
};

struct TextWatch {
    uint8_t rgb[3];
    Box within;
};

// Anti-aliased glyphs have a core of their full colour; a few such pixels are text, not a stray particle.
constexpr int kTextPixels = 6;
constexpr int kTolerance = 6;

bool geometry(xcb_connection_t* c, xcb_window_t w, int& width, int& height) {
    auto geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!geo)
        return false;
    width = geo->width;
    height = geo->height;
    std::free(geo);
    return true;
}

// Whether any of a few points spread over the window is not black.
bool showsSomething(xcb_connection_t* c, xcb_window_t w) {
    int width = 0, height = 0;
    if (!geometry(c, w, width, height))
        return false;
    const int points[][2] = {{width / 2, height / 2},
                             {width / 8, height / 8},
                             {width * 7 / 8, height / 8},
                             {width / 8, height * 7 / 8},
                             {width * 7 / 8, height * 7 / 8}};
    for (const auto& p : points) {
        auto img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(p[0]), int16_t(p[1]), 1, 1, ~0u),
            nullptr);
        if (!img)
            continue;
        const uint8_t* data = xcb_get_image_data(img);
        const int n = xcb_get_image_data_length(img);
        bool lit = false;
        for (int i = 0; i < n && i < 3; ++i)
            lit = lit || data[i] != 0;
        std::free(img);
        if (lit)
            return true;
    }
    return false;
}

// Whether the box holds enough pixels of the text's colour (32 bits a pixel, blue first, as a 24-bit
// TrueColor server keeps them).
bool showsText(xcb_connection_t* c, xcb_window_t w, const TextWatch& text) {
    int width = 0, height = 0;
    if (!geometry(c, w, width, height))
        return false;
    const int x0 = std::clamp(text.within.x, 0, width), y0 = std::clamp(text.within.y, 0, height);
    const int x1 = std::min(width, x0 + text.within.width), y1 = std::min(height, y0 + text.within.height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    auto img = xcb_get_image_reply(c,
                                   xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x0), int16_t(y0),
                                                 uint16_t(x1 - x0), uint16_t(y1 - y0), ~0u),
                                   nullptr);
    if (!img)
        return false;
    const uint8_t* data = xcb_get_image_data(img);
    const int n = xcb_get_image_data_length(img);
    int found = 0;
    for (int i = 0; i + 3 < n && found < kTextPixels; i += 4) {
        const bool near = std::abs(data[i] - text.rgb[2]) <= kTolerance &&
                          std::abs(data[i + 1] - text.rgb[1]) <= kTolerance &&
                          std::abs(data[i + 2] - text.rgb[0]) <= kTolerance;
        found += near ? 1 : 0;
    }
    std::free(img);
    return found >= kTextPixels;
}

// CPU time the program's threads have had so far, in milliseconds (from the scheduler's own accounts):
// a figure that a busy machine stretches far less than the wall-clock ones.
double cpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double ns = 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        if (FILE* f = std::fopen((tasks + "/" + e->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long run = 0;
            if (std::fscanf(f, "%llu", &run) == 1)
                ns += double(run);
            std::fclose(f);
        }
    }
    closedir(dir);
    return ns / 1e6;
}

void endChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool parseColour(const char* s, uint8_t rgb[3]) {
    if (std::strlen(s) != 6)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 16);
    if (*end != '\0')
        return false;
    rgb[0] = uint8_t(v >> 16);
    rgb[1] = uint8_t(v >> 8);
    rgb[2] = uint8_t(v);
    return true;
}

bool parseBox(const char* s, Box& box) {
    return std::sscanf(s, "%d,%d,%d,%d", &box.x, &box.y, &box.width, &box.height) == 4 && box.width > 0 &&
           box.height > 0;
}

int usage() {
    std::fprintf(stderr, "usage: x_first_frame [--text RRGGBB [--within X,Y,W,H]] <program> [args...]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::optional<TextWatch> text;
    int arg = 1;
    while (arg < argc && std::strncmp(argv[arg], "--", 2) == 0) {
        if (std::strcmp(argv[arg], "--text") == 0 && arg + 1 < argc) {
            text.emplace();
            if (!parseColour(argv[arg + 1], text->rgb))
                return usage();
        } else if (std::strcmp(argv[arg], "--within") == 0 && arg + 1 < argc && text) {
            if (!parseBox(argv[arg + 1], text->within))
                return usage();
        } else {
            return usage();
        }
        arg += 2;
    }
    if (arg >= argc)
        return usage();
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x_first_frame: no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[arg], argv + arg);
        _exit(127);
    }
    xcb_window_t window = XCB_NONE;
    double mapMs = -1, frameMs = -1;
    const int fd = xcb_get_file_descriptor(c);
    while (msSince(t0) < 20000) {
        if (window == XCB_NONE) {
            pollfd pfd{fd, POLLIN, 0};
            poll(&pfd, 1, 5);
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
                if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY && window == XCB_NONE) {
                    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                    if (!map->override_redirect) {
                        window = map->window;
                        mapMs = msSince(t0);
                    }
                }
                std::free(ev);
            }
            if (window == XCB_NONE && waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "x_first_frame: the program ended without a window\n");
                return 1;
            }
            continue;
        }
        if (frameMs < 0 && showsSomething(c, window))
            frameMs = msSince(t0);
        if (frameMs >= 0 && (!text || showsText(c, window, *text))) {
            std::printf("map %.1f\nframe %.1f\n", mapMs, frameMs);
            if (text)
                std::printf("text %.1f\n", msSince(t0));
            std::printf("cpu %.1f\n", cpuMs(pid));
            std::fflush(stdout);
            endChild(pid);
            xcb_disconnect(c);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr, "x_first_frame: no %s within 20 s\n", frameMs < 0 ? "frame" : "text");
    endChild(pid);
    xcb_disconnect(c);
    return 1;
}
