// Closes a top-level window the way a window manager does when the user
// clicks its close button: a WM_DELETE_WINDOW client message. The window is
// the first whose title starts with NAME, as a title may say more.
//
//   close-window NAME
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

Window findByName(Display* display, Window root, const char* name) {
  char* windowName = nullptr;
  if (XFetchName(display, root, &windowName) && windowName) {
    const bool same = std::strncmp(windowName, name, std::strlen(name)) == 0;
    XFree(windowName);
    if (same) return root;
  }
  Window parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = findByName(display, children[i], name);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close-window NAME\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close-window: cannot open the display\n");
    return 1;
  }
  const Window window = findByName(display, DefaultRootWindow(display), argv[1]);
  if (!window) {
    std::fprintf(stderr, "close-window: no window whose title starts with %s\n", argv[1]);
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}
