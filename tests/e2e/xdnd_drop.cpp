// The file manager's part in a drop, for the drop test: drops a list of files
// on a point of the screen by the window system's own drag protocol (XDND
// version 5), as a file manager does at the end of a drag, without a pointer
// grab of its own.
//
//   mivola-xdnd-drop [--move-only] [--text] TARGET-WINDOW X Y FILE...
//
// TARGET-WINDOW is the top-level window under the point (X, Y) on the root
// window. The drop offers a file list (text/uri-list), or with --text plain
// text only, and allows copying and moving, or with --move-only only moving.
// Prints "dropped copy" or "dropped move" when the target took the drop,
// "refused" when it would not take it there, "no action" when it let the
// drop happen but finished it without taking it, and exits 0; exits 1 when
// the target does not answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

static Display* dpy;
static Window self;

static Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

static void send(Window target, const char* type, long l0, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = dpy;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
}

// The next event, or 0 after `ms` milliseconds without one.
static int next(XEvent* e, int ms) {
    int fd = ConnectionNumber(dpy);
    while (!XPending(dpy)) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
        if (select(fd + 1, &set, NULL, NULL, &tv) <= 0) return 0;
    }
    XNextEvent(dpy, e);
    return 1;
}

// A real server time, from a property change on our own window.
static Time serverTime(void) {
    XChangeProperty(dpy, self, XA_WM_NAME, XA_STRING, 8, PropModeAppend, NULL, 0);
    XEvent e;
    while (next(&e, 5000))
        if (e.type == PropertyNotify) return e.xproperty.time;
    return CurrentTime;
}

int main(int argc, char** argv) {
    int moveOnly = 0, textOnly = 0, i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (strcmp(argv[i], "--move-only") == 0)
            moveOnly = 1;
        else if (strcmp(argv[i], "--text") == 0)
            textOnly = 1;
    }
    if (argc - i < 4) {
        fprintf(stderr, "usage: %s [--move-only] [--text] TARGET-WINDOW X Y FILE...\n", argv[0]);
        return 2;
    }
    const Window target = (Window)strtoul(argv[i], NULL, 0);
    const int x = atoi(argv[i + 1]), y = atoi(argv[i + 2]);
    char data[8192] = "";
    for (int f = i + 3; f < argc; ++f) {
        if (!textOnly) strncat(data, "file://", sizeof data - strlen(data) - 1);
        strncat(data, argv[f], sizeof data - strlen(data) - 1);
        strncat(data, "\r\n", sizeof data - strlen(data) - 1);
    }

    dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    self = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, self, PropertyChangeMask);
    const Atom type = atom(textOnly ? "text/plain" : "text/uri-list");
    const Atom action = atom(moveOnly ? "XdndActionMove" : "XdndActionCopy");
    const Time t = serverTime();
    XSetSelectionOwner(dpy, atom("XdndSelection"), self, t);

    send(target, "XdndEnter", (long)self, 5L << 24, (long)type, None, None);
    send(target, "XdndPosition", (long)self, 0, ((long)x << 16) | y, (long)t, (long)action);

    int accepted = -1, finished = 0;
    XEvent e;
    while (!finished && next(&e, 10000)) {
        if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && accepted < 0) {
            accepted = (int)(e.xclient.data.l[1] & 1);
            if (accepted) {
                send(target, "XdndDrop", (long)self, 0, (long)t, 0, 0);
            } else {
                send(target, "XdndLeave", (long)self, 0, 0, 0, 0);
                printf("refused\n");
                return 0;
            }
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent* r = &e.xselectionrequest;
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r->requestor;
            reply.xselection.selection = r->selection;
            reply.xselection.target = r->target;
            reply.xselection.time = r->time;
            reply.xselection.property = None;
            if (r->target == type) {
                XChangeProperty(dpy, r->requestor, r->property, type, 8, PropModeReplace,
                                (const unsigned char*)data, (int)strlen(data));
                reply.xselection.property = r->property;
            }
            XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
            finished = 1;
            const int taken = (int)(e.xclient.data.l[1] & 1);
            const Atom done = (Atom)e.xclient.data.l[2];
            printf("%s\n", !taken                           ? "no action"
                           : done == atom("XdndActionCopy") ? "dropped copy"
                           : done == atom("XdndActionMove") ? "dropped move"
                                                            : "dropped");
        }
    }
    if (!finished) {
        fprintf(stderr, "the target did not answer\n");
        return 1;
    }
    XCloseDisplay(dpy);
    return 0;
}
