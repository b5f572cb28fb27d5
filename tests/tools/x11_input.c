/* Pointer and clipboard of an X display, for tests that drive a real program:
 *   x11_input warp X Y     puts the pointer at screen position X, Y
 *   x11_input position     prints the pointer's screen position as "X Y"
 *   x11_input move X Y     moves the pointer there as a user would (XTest), so programs get motion events
 *   x11_input click X Y    moves there and clicks the first button (as a person's click arrives: it can
 *                          open a select's list)
 *   x11_input button N press|release|click|double   presses or releases pointer button N where the
 *                          pointer is (4 and 5: one wheel step), or clicks it twice as a double click;
 *                          "press N" and "release N" are short forms
 *   x11_input cursor       prints "hidden" when the cursor shown now is blank, else "shown"
 *   x11_input focus        prints which window keys go to and which the pointer is over, as
 *                          "focus <what>" and "pointer <what>": a window's title (its own or its nearest
 *                          named ancestor's), "pointer-root" (keys follow the pointer) or "none"
 *   x11_input type TEXT    types TEXT (printable ASCII) as key presses on the focused window, with Shift
 *                          where the keyboard map needs it
 *   x11_input key COMBO    presses and releases a key with modifiers, as "Return", "Escape" or "alt+y"
 *                          (modifiers ctrl, shift, alt; a key by its X keysym name)
 *   x11_input down KEY     presses a key (X keysym name, as "Control_L") and keeps it held; "up KEY"
 *                          releases it: a modifier held across pointer moves, clicks and wheel steps
 *   x11_input repeat DELAY INTERVAL   a held key repeats after DELAY ms, then every INTERVAL ms (the
 *                          display's keyboard, for every program on it)
 *   x11_input grab X Y W H writes that part of the screen to standard output as a binary PPM (P6): what
 *                          the display shows, whatever the program's own capture would answer
 *   x11_input watch X Y MS samples the screen's pixel at X, Y for MS milliseconds and prints each colour
 *                          it turns into as "<ms> RRGGBB" (the first line is the colour at the start)
 *   x11_input patch X Y W H RRGGBB   shows a borderless window of exactly that colour there, kept above
 *                          the others, until the process is ended; prints "ready" once it is on the screen
 *   x11_input shape TITLE  prints the bounding shape of the shown window titled TITLE: "size W H", then
 *                          one "x y w h" line per rectangle of its shape (XShape), or "unshaped"
 *   x11_input resize TITLE W H   gives the shown window titled TITLE that size (no window manager needed)
 *   x11_input shown TITLE MS   waits (up to MS milliseconds) for the window titled TITLE to be shown, then for MS
 *                          milliseconds takes what the screen shows of a band across its middle every few
 *                          milliseconds and prints one "<ms> <light> <dark>" line per picture: ms since it was
 *                          found shown, and the share in thousandths of the band's pixels that are light (every
 *                          channel at least C0) and dark (every channel below 40); status 1 when it never showed
 *   x11_input pixels TITLE X Y ...   prints the colour the screen shows at each point X, Y of the shown window
 *                          titled TITLE, one "RRGGBB" line per point (what the X server holds, not what the
 *                          program meant to draw)
 *   x11_input drop X Y link|file|html VALUE   drags from a window of this tool to screen point X, Y and drops
 *                          there, as another application does (the XDND protocol, with the pointer moved
 *                          there by XTest): "link" offers VALUE as an address (text/uri-list, _NETSCAPE_URL
 *                          and text), "file" the file VALUE (text/uri-list), "html" VALUE as text/html. Prints
 *                          "accepted ACTION" or "refused" (the target's last XdndStatus), then "finished" or
 *                          "unfinished"; "no target" (status 1) when no window there takes drops
 *   x11_input clipboard    reads text from standard input, takes the CLIPBOARD selection and serves
 *                          it (UTF8_STRING, STRING, TEXT) until another client takes it or the
 *                          process is ended; prints "ready" once it owns the selection and "served"
 *                          each time a program has read the text.
 *   x11_input clipboard html   the same with markup, as a browser offers a copied part of a page: the
 *                          input up to its first NUL byte as text/html, what follows it as the plain text.
 *   x11_input session      reads timed input from standard input and reports what the server draws, on
 *                          one clock: each line a command ("move X Y", "press N", "release N", "key COMBO",
 *                          "type TEXT MS": TEXT without blanks, one key every MS milliseconds, "glide X Y
 *                          STEPS MS": the pointer moves in STEPS even steps to X, Y, one every MS
 *                          milliseconds (typing and gliding go on while later commands come), "quit").
 *                          Prints "ready", then "i <ms> <command>" once each input is sent (one line per
 *                          typed key, "i <ms> key <char>", and per step, "i <ms> move X Y") and
 *                          "d <ms> X Y W H" for each rectangle of the screen drawn (XDamage on the root
 *                          window), ms since the start.
 * Exit status 2 on bad arguments or without a display. */
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* A known colour on the screen: the default visual's pixel value is the colour itself (24-bit TrueColor,
 * as the test displays are). */
static int show_patch(Display* d, char** argv) {
  const unsigned long colour = strtoul(argv[6], NULL, 16);
  XSetWindowAttributes attrs;
  attrs.override_redirect = True;
  attrs.background_pixel = colour;
  Window w = XCreateWindow(d, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3]), (unsigned)atoi(argv[4]),
                           (unsigned)atoi(argv[5]), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &attrs);
  XSelectInput(d, w, ExposureMask | VisibilityChangeMask);
  XMapRaised(d, w);
  XEvent ev;
  do XNextEvent(d, &ev);
  while (ev.type != Expose);
  XSync(d, False);
  printf("ready\n");
  fflush(stdout);
  /* It stays on top: a window raised over it (the program's own, when it is activated) is put under it. */
  for (;;) {
    XNextEvent(d, &ev);
    if (ev.type == VisibilityNotify && ev.xvisibility.state != VisibilityUnobscured) {
      XRaiseWindow(d, w);
      XSync(d, False);
    }
  }
  return 0;
}

/* The answer to a request for a selection's data, to be sent once its property is written (None: refused). */
static XSelectionEvent selection_reply(const XSelectionRequestEvent* r) {
  XSelectionEvent reply;
  memset(&reply, 0, sizeof reply);
  reply.type = SelectionNotify;
  reply.requestor = r->requestor;
  reply.selection = r->selection;
  reply.target = r->target;
  reply.time = r->time;
  reply.property = r->property == None ? r->target : r->property;
  return reply;
}

static int serve_clipboard(Display* d, int html) {
  size_t size = 0, capacity = 4096;
  char* text = malloc(capacity);
  size_t got;
  while (text && (got = fread(text + size, 1, capacity - size, stdin)) > 0) {
    size += got;
    if (size == capacity) text = realloc(text, capacity *= 2);
  }
  if (!text) return 2;
  const char* plain = text;
  size_t plain_size = size, markup_size = size;
  if (html) {
    const char* nul = memchr(text, 0, size);
    if (nul) {
      markup_size = (size_t)(nul - text);
      plain = nul + 1;
      plain_size = size - markup_size - 1;
    }
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False), targets = XInternAtom(d, "TARGETS", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), text_atom = XInternAtom(d, "TEXT", False);
  Atom markup = XInternAtom(d, "text/html", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != w) return 1;
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionClear) return 0;
    if (e.type != SelectionRequest) continue;
    XSelectionRequestEvent* r = &e.xselectionrequest;
    XSelectionEvent reply = selection_reply(r);
    if (r->target == targets) {
      Atom offered[5];
      int count = 0;
      offered[count++] = targets;
      if (html) offered[count++] = markup;
      offered[count++] = utf8;
      offered[count++] = XA_STRING;
      offered[count++] = text_atom;
      XChangeProperty(d, r->requestor, reply.property, XA_ATOM, 32, PropModeReplace, (unsigned char*)offered, count);
    } else if (html && r->target == markup) {
      XChangeProperty(d, r->requestor, reply.property, markup, 8, PropModeReplace, (unsigned char*)text,
                      (int)markup_size);
    } else if (r->target == utf8 || r->target == XA_STRING || r->target == text_atom) {
      XChangeProperty(d, r->requestor, reply.property, r->target == text_atom ? utf8 : r->target, 8, PropModeReplace,
                      (unsigned char*)plain, (int)plain_size);
    } else {
      reply.property = None;
    }
    XSendEvent(d, r->requestor, False, NoEventMask, (XEvent*)&reply);
    XFlush(d);
    if (reply.property != None && r->target != targets) {
      printf("served\n");
      fflush(stdout);
    }
  }
}

static void button(Display* d, unsigned int n, const char* what) {
  /* Both clicks from one process, timed by the server (XTest's delay): two processes started apart, or
   * this one woken late between its clicks on a busy machine, can land further apart than a double
   * click's time. */
  if (strcmp(what, "double") == 0) {
    XTestFakeButtonEvent(d, n, True, CurrentTime);
    XTestFakeButtonEvent(d, n, False, 50);
    XTestFakeButtonEvent(d, n, True, 80);
    XTestFakeButtonEvent(d, n, False, 50);
    XSync(d, False);
    return;
  }
  int press = strcmp(what, "press") == 0 || strcmp(what, "click") == 0;
  int release = strcmp(what, "release") == 0 || strcmp(what, "click") == 0;
  if (press) XTestFakeButtonEvent(d, n, True, CurrentTime);
  XSync(d, False);
  /* A press and release in one instant can read as no click at all to a GTK widget. */
  if (press && release) usleep(50000);
  if (release) XTestFakeButtonEvent(d, n, False, CurrentTime);
  XSync(d, False);
}

/* One key with the modifier keycodes held around it. 0 when the keyboard map has no key for `sym`. */
static int key(Display* d, KeySym sym, const KeyCode* modifiers, int count) {
  KeyCode code = XKeysymToKeycode(d, sym);
  if (!code) return 0;
  KeyCode held[8];
  int n = 0;
  for (int i = 0; i < count && n < 7; i++) held[n++] = modifiers[i];
  /* The keysym sits at the shifted level of its key: Shift goes down with it. */
  int syms_per_code = 0;
  KeySym* syms = XGetKeyboardMapping(d, code, 1, &syms_per_code);
  if (syms && syms_per_code > 1 && syms[0] != sym && syms[1] == sym) held[n++] = XKeysymToKeycode(d, XK_Shift_L);
  if (syms) XFree(syms);
  for (int i = 0; i < n; i++) XTestFakeKeyEvent(d, held[i], True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  for (int i = n - 1; i >= 0; i--) XTestFakeKeyEvent(d, held[i], False, CurrentTime);
  XSync(d, False);
  /* Keys that arrive all at once can be read out of order by a busy client. */
  usleep(3000);
  return 1;
}

/* Presses or releases one key by its keysym name. 0 when the keyboard map has no key for it. */
static int key_state(Display* d, const char* name, Bool down) {
  KeySym sym = XStringToKeysym(name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) return 0;
  XTestFakeKeyEvent(d, code, down, CurrentTime);
  XSync(d, False);
  return 1;
}

static long now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

/* What a person would see at one point of the screen, frame by frame: a colour shown for a single
 * frame of a program's window is caught (the point is read about every millisecond). */
static int watch_pixel(Display* d, int x, int y, long ms) {
  Window root = DefaultRootWindow(d);
  const long start = now_ms();
  long last = -1;
  while (now_ms() - start < ms) {
    XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      const long pixel = (long)(XGetPixel(image, 0, 0) & 0xffffff);
      XDestroyImage(image);
      if (pixel != last) {
        printf("%ld %06lX\n", now_ms() - start, (unsigned long)pixel);
        fflush(stdout);
        last = pixel;
      }
    }
    usleep(1000);
  }
  return 0;
}

static int grab_screen(Display* d, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return 2;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!image) return 1;
  printf("P6\n%d %d\n255\n", w, h);
  for (int row = 0; row < h; row++)
    for (int col = 0; col < w; col++) {
      const unsigned long pixel = XGetPixel(image, col, row);
      putchar((int)((pixel >> 16) & 0xff));
      putchar((int)((pixel >> 8) & 0xff));
      putchar((int)(pixel & 0xff));
    }
  XDestroyImage(image);
  return fflush(stdout) == 0 ? 0 : 1;
}

static int type_text(Display* d, const char* text) {
  for (const unsigned char* c = (const unsigned char*)text; *c; c++) {
    if (*c < 0x20 || *c > 0x7e) return 0;
    if (!key(d, (KeySym)*c, NULL, 0)) return 0;
  }
  return 1;
}

static int key_combo(Display* d, const char* combo) {
  char buffer[128];
  snprintf(buffer, sizeof buffer, "%s", combo);
  KeyCode modifiers[4];
  int count = 0;
  char* part = buffer;
  for (char* plus; (plus = strchr(part, '+')) != NULL && count < 4; part = plus + 1) {
    *plus = '\0';
    KeySym m = strcmp(part, "ctrl") == 0    ? XK_Control_L
               : strcmp(part, "shift") == 0 ? XK_Shift_L
               : strcmp(part, "alt") == 0   ? XK_Alt_L
                                            : NoSymbol;
    if (m == NoSymbol) return 0;
    modifiers[count++] = XKeysymToKeycode(d, m);
  }
  KeySym sym = XStringToKeysym(part);
  return sym != NoSymbol && key(d, sym, modifiers, count);
}

/* ---- XDND source ---- */

typedef struct {
  Atom aware, proxy, enter, position, status, leave, drop, finished, selection, type_list, action_copy;
  Atom uri_list, netscape_url, utf8, text_plain, text_plain_utf8, html, targets;
} DndAtoms;

static void dnd_atoms(Display* d, DndAtoms* a) {
  a->aware = XInternAtom(d, "XdndAware", False);
  a->proxy = XInternAtom(d, "XdndProxy", False);
  a->enter = XInternAtom(d, "XdndEnter", False);
  a->position = XInternAtom(d, "XdndPosition", False);
  a->status = XInternAtom(d, "XdndStatus", False);
  a->leave = XInternAtom(d, "XdndLeave", False);
  a->drop = XInternAtom(d, "XdndDrop", False);
  a->finished = XInternAtom(d, "XdndFinished", False);
  a->selection = XInternAtom(d, "XdndSelection", False);
  a->type_list = XInternAtom(d, "XdndTypeList", False);
  a->action_copy = XInternAtom(d, "XdndActionCopy", False);
  a->uri_list = XInternAtom(d, "text/uri-list", False);
  a->netscape_url = XInternAtom(d, "_NETSCAPE_URL", False);
  a->utf8 = XInternAtom(d, "UTF8_STRING", False);
  a->text_plain = XInternAtom(d, "text/plain", False);
  a->text_plain_utf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
  a->html = XInternAtom(d, "text/html", False);
  a->targets = XInternAtom(d, "TARGETS", False);
}

/* The top-level window at root point x, y that takes drops (its XdndAware property), or 0. */
static Window dnd_target(Display* d, const DndAtoms* a, int x, int y) {
  Window root = DefaultRootWindow(d), w = root, child = 0;
  int wx, wy;
  while (XTranslateCoordinates(d, root, w, x, y, &wx, &wy, &child) && child) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(d, child, a->aware, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
            Success &&
        type != None) {
      if (data) XFree(data);
      return child;
    }
    if (data) XFree(data);
    w = child;
  }
  return 0;
}

static void dnd_send(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

typedef struct {
  Atom types[4];
  const char* data[4];
  int count;
} DndOffer;

/* Answers one request for the dragged data. */
static void dnd_serve(Display* d, const DndAtoms* a, const DndOffer* offer, XSelectionRequestEvent* r) {
  XSelectionEvent reply = selection_reply(r);
  int found = -1;
  for (int i = 0; i < offer->count; i++)
    if (offer->types[i] == r->target) found = i;
  if (r->target == a->targets) {
    Atom all[5];
    all[0] = a->targets;
    for (int i = 0; i < offer->count; i++) all[i + 1] = offer->types[i];
    XChangeProperty(d, r->requestor, reply.property, XA_ATOM, 32, PropModeReplace, (unsigned char*)all,
                    offer->count + 1);
  } else if (found >= 0) {
    XChangeProperty(d, r->requestor, reply.property, r->target, 8, PropModeReplace,
                    (const unsigned char*)offer->data[found], (int)strlen(offer->data[found]));
  } else {
    reply.property = None;
  }
  XSendEvent(d, r->requestor, False, NoEventMask, (XEvent*)&reply);
  XFlush(d);
}

/* Waits up to `ms` for a client message of `type` to `source`, serving data requests meanwhile. */
static int dnd_wait(Display* d, const DndAtoms* a, const DndOffer* offer, Window source, Atom type, int ms,
                    XEvent* out) {
  for (int waited = 0; waited < ms;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) dnd_serve(d, a, offer, &e.xselectionrequest);
      else if (e.type == ClientMessage && e.xclient.window == source && e.xclient.message_type == type) {
        *out = e;
        return 1;
      }
    }
    usleep(10000);
    waited += 10;
  }
  return 0;
}

static int drag_and_drop(Display* d, int x, int y, const char* kind, const char* value) {
  DndAtoms a;
  dnd_atoms(d, &a);
  static char uri[4096], netscape[4096];
  DndOffer offer;
  memset(&offer, 0, sizeof offer);
  if (strcmp(kind, "link") == 0) {
    snprintf(uri, sizeof uri, "%s\r\n", value);
    snprintf(netscape, sizeof netscape, "%s\n%s", value, value);
    offer = (DndOffer){{a.uri_list, a.netscape_url, a.text_plain_utf8, a.utf8}, {uri, netscape, value, value}, 4};
  } else if (strcmp(kind, "file") == 0) {
    snprintf(uri, sizeof uri, "file://%s\r\n", value);
    offer = (DndOffer){{a.uri_list}, {uri}, 1};
  } else if (strcmp(kind, "html") == 0) {
    offer = (DndOffer){{a.html, a.text_plain_utf8}, {value, value}, 2};
  } else {
    return 2;
  }
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XSync(d, False);
  Window target = dnd_target(d, &a, x, y);
  if (!target) {
    printf("no target\n");
    return 1;
  }
  Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XChangeProperty(d, source, a.type_list, XA_ATOM, 32, PropModeReplace, (unsigned char*)offer.types, offer.count);
  XSetSelectionOwner(d, a.selection, source, CurrentTime);
  XSync(d, False);
  dnd_send(d, target, a.enter, (long)source, (5L << 24) | (offer.count > 3 ? 1 : 0),
           offer.count > 0 ? (long)offer.types[0] : 0, offer.count > 1 ? (long)offer.types[1] : 0,
           offer.count > 2 ? (long)offer.types[2] : 0);
  /* A few positions, as a pointer that comes to rest: the target may ask for the data on the first. */
  XEvent status;
  int accepted = 0;
  Atom action = None;
  for (int i = 0; i < 3; i++) {
    dnd_send(d, target, a.position, (long)source, 0, ((long)x << 16) | (y & 0xffff), CurrentTime, (long)a.action_copy);
    if (dnd_wait(d, &a, &offer, source, a.status, 5000, &status)) {
      accepted = (status.xclient.data.l[1] & 1) != 0;
      action = (Atom)status.xclient.data.l[4];
    }
  }
  if (!accepted) {
    dnd_send(d, target, a.leave, (long)source, 0, 0, 0, 0);
    printf("refused\n");
    XDestroyWindow(d, source);
    XSync(d, False);
    return 0;
  }
  char* action_name = action != None ? XGetAtomName(d, action) : NULL;
  printf("accepted %s\n", action_name ? action_name : "none");
  if (action_name) XFree(action_name);
  dnd_send(d, target, a.drop, (long)source, 0, CurrentTime, 0, 0);
  XEvent finished;
  const int done = dnd_wait(d, &a, &offer, source, a.finished, 10000, &finished);
  printf("%s\n", done ? "finished" : "unfinished");
  XDestroyWindow(d, source);
  XSync(d, False);
  return 0;
}

/* Windows come and go while the tree is walked (other programs, tooltips): a request about one that
 * has just gone is not an error for this tool. */
static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

/* The viewable window named `title` below `w`, or 0. */
/* The title of w or of its nearest named ancestor, into out. */
static void window_label(Display* d, Window w, char* out, size_t size) {
  Window root = DefaultRootWindow(d);
  const Window start = w;
  while (w && w != root) {
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
      snprintf(out, size, "\"%s\" 0x%lx", name, (unsigned long)w);
      XFree(name);
      return;
    }
    Window r, parent, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &r, &parent, &children, &count)) break;
    if (children) XFree(children);
    w = parent;
  }
  if (start == root) snprintf(out, size, "root");
  else snprintf(out, size, "unnamed 0x%lx", (unsigned long)start);
}

static void print_focus(Display* d) {
  Window focus;
  int revert;
  char label[512];
  XGetInputFocus(d, &focus, &revert);
  if (focus == PointerRoot) snprintf(label, sizeof label, "pointer-root");
  else if (focus == None) snprintf(label, sizeof label, "none");
  else window_label(d, focus, label, sizeof label);
  printf("focus %s\n", label);
  Window root, child, w = DefaultRootWindow(d);
  int x, y, wx, wy;
  unsigned int mask;
  /* Down to the deepest window under the pointer, then up to its title. */
  while (XQueryPointer(d, w, &root, &child, &x, &y, &wx, &wy, &mask) && child) w = child;
  window_label(d, w, label, sizeof label);
  printf("pointer %s\n", label);
}

static Window find_shown(Display* d, Window w, const char* title) {
  char* name = NULL;
  XWindowAttributes attrs;
  if (XFetchName(d, w, &name) && name) {
    const int match = strcmp(name, title) == 0;
    XFree(name);
    if (match && XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable) return w;
  }
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; i++) found = find_shown(d, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

static int print_shape(Display* d, const char* title) {
  Window w = find_shown(d, DefaultRootWindow(d), title);
  if (!w) return 1;
  XWindowAttributes attrs;
  XGetWindowAttributes(d, w, &attrs);
  printf("size %d %d\n", attrs.width, attrs.height);
  Bool bounding = False, clip = False;
  int bx, by, cx, cy;
  unsigned int bw, bh, cw, ch;
  XShapeQueryExtents(d, w, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
  if (!bounding) {
    printf("unshaped\n");
    return 0;
  }
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
  for (int i = 0; i < count; i++) printf("%d %d %d %d\n", rects[i].x, rects[i].y, rects[i].width, rects[i].height);
  if (rects) XFree(rects);
  return 0;
}

/* What the screen shows of the shown window titled `title` (read from the root: that is what is on the
 * screen, whatever the window's own visual), or NULL. */
static XImage* window_on_screen(Display* d, const char* title) {
  Window w = find_shown(d, DefaultRootWindow(d), title);
  if (!w) return NULL;
  XWindowAttributes attrs;
  XGetWindowAttributes(d, w, &attrs);
  Window child;
  int rx, ry;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
  return XGetImage(d, DefaultRootWindow(d), rx, ry, (unsigned)attrs.width, (unsigned)attrs.height, AllPlanes, ZPixmap);
}

/* The first pictures of a window as it is shown (see "shown" above): a frame the program shows before
 * its content is drawn is caught there. */
static XImage* window_band_on_screen(Display* d, Window w) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, w, &attrs) || attrs.map_state != IsViewable) return NULL;
  Window child;
  int rx, ry;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
  const int band = attrs.height < 8 ? attrs.height : 8;
  /* Only what is on the screen: the root gives no picture of a rectangle that reaches past its edge (a
     window being placed can stand partly outside it for a moment). */
  const int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
  int x = rx, y = ry + (attrs.height - band) / 2, width = attrs.width, height = band;
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  if (x + width > screen_w) width = screen_w - x;
  if (y + height > screen_h) height = screen_h - y;
  if (width <= 0 || height <= 0) return NULL;
  return XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
}

static int watch_shown(Display* d, const char* title, long ms) {
  const long waited = now_ms();
  Window w = 0;
  while (!(w = find_shown(d, DefaultRootWindow(d), title))) {
    if (now_ms() - waited > ms) return 1;
    usleep(1000);
  }
  const long start = now_ms();
  for (;;) {
    /* A band across the window's middle: small enough to be taken every few milliseconds. */
    XImage* image = window_band_on_screen(d, w);
    if (!image) {
      if (now_ms() - start >= ms) return 0;
      /* The window may have been replaced by another of the same title. */
      const Window again = find_shown(d, DefaultRootWindow(d), title);
      if (again) w = again;
      usleep(1000);
      continue;
    }
    long light = 0, dark = 0, all = 0;
    for (int y = 0; y < image->height; y++) {
      for (int x = 0; x < image->width; x++) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        if (r >= 0xc0 && g >= 0xc0 && b >= 0xc0) light++;
        if (r < 0x40 && g < 0x40 && b < 0x40) dark++;
        all++;
      }
    }
    XDestroyImage(image);
    printf("%ld %ld %ld\n", now_ms() - start, all ? light * 1000 / all : 0, all ? dark * 1000 / all : 0);
    fflush(stdout);
    if (now_ms() - start >= ms) return 0;
    usleep(2000);
  }
}

/* The colours at points of the window, one "RRGGBB" line each. */
static int print_pixels(Display* d, const char* title, int count, char** points) {
  XImage* image = window_on_screen(d, title);
  if (!image) return 1;
  for (int i = 0; i + 1 < count; i += 2) {
    const int x = atoi(points[i]), y = atoi(points[i + 1]);
    printf("%06lX\n",
           x >= 0 && y >= 0 && x < image->width && y < image->height ? XGetPixel(image, x, y) & 0xffffff : 0);
  }
  XDestroyImage(image);
  return 0;
}

/* ---- timed input with repaint reports ---- */

static double now_precise(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

typedef struct {
  double start;
  /* The text being typed, one key every `every` ms from `next`. */
  char text[1024];
  size_t at, len;
  double every, next;
  /* The pointer's glide: `steps` more steps of (dx, dy) from (x, y), one every `glide_every` ms. */
  double x, y, dx, dy, glide_every, glide_next;
  int steps;
} Session;

static void session_due(Display* d, Session* s) {
  while (s->at < s->len && now_precise() >= s->next) {
    const char c[2] = {s->text[s->at], 0};
    key(d, (KeySym)(unsigned char)c[0], NULL, 0);
    printf("i %.3f key %s\n", now_precise() - s->start, c);
    s->at++;
    s->next += s->every;
  }
  while (s->steps > 0 && now_precise() >= s->glide_next) {
    s->x += s->dx;
    s->y += s->dy;
    s->steps--;
    XTestFakeMotionEvent(d, -1, (int)(s->x + 0.5), (int)(s->y + 0.5), CurrentTime);
    XSync(d, False);
    printf("i %.3f move %d %d\n", now_precise() - s->start, (int)(s->x + 0.5), (int)(s->y + 0.5));
    s->glide_next += s->glide_every;
  }
  fflush(stdout);
}

/* The ms until the next typed key or glide step; -1 when none is due. */
static int session_wait(const Session* s) {
  double due = -1;
  if (s->at < s->len) due = s->next;
  if (s->steps > 0 && (due < 0 || s->glide_next < due)) due = s->glide_next;
  if (due < 0) return -1;
  const double left = due - now_precise();
  return left > 0 ? (int)left + 1 : 0;
}

/* One command line; 0 ends the session. */
static int session_command(Display* d, Session* s, char* line) {
  char word[32] = "", rest[1024] = "";
  int a = 0, b = 0, c = 0, e = 0;
  if (sscanf(line, "%31s", word) != 1) return 1;
  if (strcmp(word, "quit") == 0) return 0;
  if (strcmp(word, "move") == 0 && sscanf(line, "%*s %d %d", &a, &b) == 2) {
    XTestFakeMotionEvent(d, -1, a, b, CurrentTime);
    XSync(d, False);
  } else if ((strcmp(word, "press") == 0 || strcmp(word, "release") == 0) && sscanf(line, "%*s %d", &a) == 1) {
    button(d, (unsigned)a, word);
  } else if (strcmp(word, "key") == 0 && sscanf(line, "%*s %1023s", rest) == 1) {
    if (!key_combo(d, rest)) return fprintf(stderr, "x11_input: no key %s\n", rest), 1;
  } else if (strcmp(word, "type") == 0 && sscanf(line, "%*s %1023s %d", rest, &a) == 2) {
    snprintf(s->text, sizeof s->text, "%s", rest);
    s->len = strlen(s->text);
    s->at = 0;
    s->every = a > 0 ? a : 1;
    s->next = now_precise();
    session_due(d, s);
    return 1;
  } else if (strcmp(word, "glide") == 0 && sscanf(line, "%*s %d %d %d %d", &a, &b, &c, &e) == 4 && c > 0) {
    Window root, child;
    int px, py, wx, wy;
    unsigned int mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &px, &py, &wx, &wy, &mask);
    s->x = px, s->y = py;
    s->dx = (double)(a - px) / c, s->dy = (double)(b - py) / c;
    s->steps = c;
    s->glide_every = e > 0 ? e : 1;
    s->glide_next = now_precise();
    session_due(d, s);
    return 1;
  } else {
    fprintf(stderr, "x11_input: not a session command: %s\n", line);
    return 1;
  }
  printf("i %.3f %s\n", now_precise() - s->start, line);
  fflush(stdout);
  return 1;
}

static int run_session(Display* d) {
  int damage_event, damage_error;
  if (!XDamageQueryExtension(d, &damage_event, &damage_error)) {
    fprintf(stderr, "x11_input: the display has no DAMAGE extension\n");
    return 1;
  }
  Damage damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
  XSync(d, False);
  Session s;
  memset(&s, 0, sizeof s);
  s.start = now_precise();
  printf("ready\n");
  fflush(stdout);
  char line[2048];
  size_t used = 0;
  for (;;) {
    struct pollfd fds[2] = {{0, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
    poll(fds, 2, XPending(d) ? 0 : session_wait(&s));
    session_due(d, &s);
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type != damage_event + XDamageNotify) continue;
      const XDamageNotifyEvent* n = (const XDamageNotifyEvent*)&ev;
      const XRectangle r = n->area;
      printf("d %.3f %d %d %d %d\n", now_precise() - s.start, r.x, r.y, r.width, r.height);
    }
    XDamageSubtract(d, damage, None, None);
    XFlush(d);
    fflush(stdout);
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t got = read(0, line + used, sizeof line - 1 - used);
      if (got <= 0) return 0;
      used += (size_t)got;
      line[used] = 0;
      char* end;
      while ((end = strchr(line, '\n')) != NULL) {
        *end = 0;
        if (!session_command(d, &s, line)) return 0;
        const size_t taken = (size_t)(end - line) + 1;
        memmove(line, end + 1, used - taken + 1);
        used -= taken;
      }
      if (used == sizeof line - 1) used = 0;
    }
  }
}

int main(int argc, char** argv) {
  XSetErrorHandler(ignore_errors);
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "x11_input: no display\n");
    return 2;
  }
  int status = 2;
  if (argc == 3 && strcmp(argv[1], "shape") == 0) {
    status = print_shape(d, argv[2]);
  } else if (argc == 5 && strcmp(argv[1], "resize") == 0) {
    Window w = find_shown(d, DefaultRootWindow(d), argv[2]);
    if (w) XResizeWindow(d, w, (unsigned)atoi(argv[3]), (unsigned)atoi(argv[4]));
    XSync(d, False);
    status = w ? 0 : 1;
  } else if (argc >= 5 && argc % 2 == 1 && strcmp(argv[1], "pixels") == 0) {
    status = print_pixels(d, argv[2], argc - 3, argv + 3);
  } else if (argc == 6 && strcmp(argv[1], "drop") == 0) {
    status = drag_and_drop(d, atoi(argv[2]), atoi(argv[3]), argv[4], argv[5]);
  } else if (argc == 4 && strcmp(argv[1], "warp") == 0) {
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, atoi(argv[2]), atoi(argv[3]));
    XSync(d, False);
    status = 0;
  } else if (argc == 4 && (strcmp(argv[1], "move") == 0 || strcmp(argv[1], "click") == 0)) {
    XTestFakeMotionEvent(d, -1, atoi(argv[2]), atoi(argv[3]), CurrentTime);
    XSync(d, False);
    if (strcmp(argv[1], "click") == 0) {
      usleep(50000);
      button(d, 1, "click");
    }
    status = 0;
  } else if (argc == 4 && strcmp(argv[1], "button") == 0 && atoi(argv[2]) > 0) {
    button(d, (unsigned int)atoi(argv[2]), argv[3]);
    status = 0;
  } else if (argc == 3 && (strcmp(argv[1], "press") == 0 || strcmp(argv[1], "release") == 0) && atoi(argv[2]) > 0) {
    button(d, (unsigned int)atoi(argv[2]), argv[1]);
    status = 0;
  } else if (argc == 2 && strcmp(argv[1], "cursor") == 0) {
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    int visible = 0;
    for (int i = 0; image && i < image->width * image->height; i++)
      if ((image->pixels[i] >> 24) & 0xff) visible = 1;
    printf("%s\n", visible ? "shown" : "hidden");
    if (image) XFree(image);
    status = image ? 0 : 1;
  } else if (argc == 2 && strcmp(argv[1], "focus") == 0) {
    print_focus(d);
    status = 0;
  } else if (argc == 2 && strcmp(argv[1], "position") == 0) {
    Window root, child;
    int x, y, wx, wy;
    unsigned int mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    printf("%d %d\n", x, y);
    status = 0;
  } else if (argc == 3 && strcmp(argv[1], "type") == 0) {
    status = type_text(d, argv[2]) ? 0 : 2;
  } else if (argc == 3 && strcmp(argv[1], "key") == 0) {
    status = key_combo(d, argv[2]) ? 0 : 2;
  } else if (argc == 3 && (strcmp(argv[1], "down") == 0 || strcmp(argv[1], "up") == 0)) {
    status = key_state(d, argv[2], strcmp(argv[1], "down") == 0 ? True : False) ? 0 : 2;
  } else if (argc == 4 && strcmp(argv[1], "repeat") == 0 && atoi(argv[2]) > 0 && atoi(argv[3]) > 0) {
    XkbChangeEnabledControls(d, XkbUseCoreKbd, XkbRepeatKeysMask, XkbRepeatKeysMask);
    status = XkbSetAutoRepeatRate(d, XkbUseCoreKbd, (unsigned)atoi(argv[2]), (unsigned)atoi(argv[3])) ? 0 : 1;
    XSync(d, False);
  } else if (argc == 6 && strcmp(argv[1], "grab") == 0) {
    status = grab_screen(d, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
  } else if (argc == 4 && strcmp(argv[1], "shown") == 0) {
    status = watch_shown(d, argv[2], atol(argv[3]));
  } else if (argc == 5 && strcmp(argv[1], "watch") == 0) {
    status = watch_pixel(d, atoi(argv[2]), atoi(argv[3]), atol(argv[4]));
  } else if (argc == 2 && strcmp(argv[1], "session") == 0) {
    status = run_session(d);
  } else if (argc == 2 && strcmp(argv[1], "clipboard") == 0) {
    status = serve_clipboard(d, 0);
  } else if (argc == 3 && strcmp(argv[1], "clipboard") == 0 && strcmp(argv[2], "html") == 0) {
    status = serve_clipboard(d, 1);
  } else if (argc == 7 && strcmp(argv[1], "patch") == 0) {
    status = show_patch(d, argv);
  } else {
    fprintf(stderr,
            "usage: x11_input warp X Y | move X Y | click X Y | button N press|release|click | press N | release N |\n"
            "       type TEXT | key COMBO | down KEY | up KEY | repeat DELAY INTERVAL | position | cursor | focus |\n"
            "       watch X Y MS | grab X Y W H |\n"
            "       clipboard [html] | patch X Y W H RRGGBB | shape TITLE | resize TITLE W H | pixels TITLE X Y ... |\n"
            "       shown TITLE MS | session |\n"
            "       drop X Y link|file|html VALUE\n");
  }
  XCloseDisplay(d);
  return status;
}
