// Starts a program on the X server of $DISPLAY and prints, in milliseconds from the start, when its first
// top-level window was mapped and when that window first showed something: a pixel of it that is no longer
// the root's black (run the server with a black root, Xvfb -br). Then ends the program.
//   x_first_frame <program> [args...]    prints "map <ms>" and "frame <ms>", exit status 1 on a failure
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Whether any of a few points spread over the window is not black.
bool showsSomething(xcb_connection_t* c, xcb_window_t w) {
    auto geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!geo)
        return false;
    const int width = geo->width, height = geo->height;
    std::free(geo);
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
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x_first_frame <program> [args...]\n");
        return 2;
    }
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
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    xcb_window_t window = XCB_NONE;
    double mapMs = -1;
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
        if (showsSomething(c, window)) {
            const double frameMs = msSince(t0);
            std::printf("map %.1f\nframe %.1f\n", mapMs, frameMs);
            std::fflush(stdout);
            endChild(pid);
            xcb_disconnect(c);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr, "x_first_frame: no frame within 20 s\n");
    endChild(pid);
    xcb_disconnect(c);
    return 1;
}
