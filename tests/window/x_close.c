/* The close button of a window for the end-to-end scripts: sends the window the request that a
 * window manager sends when its close button is pressed (WM_PROTOCOLS with WM_DELETE_WINDOW).
 * The private X server runs no window manager, so the scripts press the button through this.
 * Usage: x_close <window id>
 * Exit status 0 when the request was sent, 1 when the window or the display could not be
 * reached (Xlib's own handler ends the program on an X error). */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: x_close <window id>\n");
        return 2;
    }
    char* end = NULL;
    const Window window = strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0') return 1;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0 ? 0 : 1;
}
