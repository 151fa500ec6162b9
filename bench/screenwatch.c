/* screenwatch: starts a program on the current X display and times, from
 * the exec, the first screen painted with text in a rectangle of the
 * screen, and optionally a key typed afterwards until the window has
 * painted it. The same method for any program: the rectangle is read with
 * XGetImage every few milliseconds and compared with what it held before.
 *
 * "Painted with text": the rectangle's most common brightness (the ground)
 * covers at least a third of it, and at least 200 pixels differ from the
 * picture taken before the launch, differ from the ground by 60 or more in
 * brightness (ink, dark on light or light on dark) and have ground within 3
 * pixels to their side, on at least a fifth of the rectangle's rows (lines
 * of text, not one bar of a banner or a tool bar). A window that is mapped but not painted yet (black
 * or the old screen) or painted without text does not count.
 *
 * The key (XTest, to the focused window) is sent at -k milliseconds after
 * the exec, or at the first paint with text if that is later; the program
 * then waits until at least 200 pixels of the rectangle differ from the
 * picture taken just before the key.
 *
 * Usage: screenwatch [-r X,Y,W,H] [-k MS] [-K KEYSYM] [-t TIMEOUT_MS]
 *                    [-o PREFIX] -- COMMAND [ARGS...]
 * Prints: first_paint_ms=N [key_ms=N key_paint_ms=N key_latency_ms=N]
 * (-1 for what did not happen before the timeout). -o PREFIX writes the
 * frames that decided, as PREFIX-first.ppm and PREFIX-key.ppm, to look at.
 * The program is ended (its process group: SIGTERM, then SIGKILL) before
 * screenwatch returns. Build: cc -O2 screenwatch.c -lX11 -lXtst */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MinPixels = 200, PollMs = 3 };

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleep_ms(int ms)
{
    struct timespec t = { ms / 1000, (long)(ms % 1000) * 1000000L };
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

typedef struct {
    int w, h;
    unsigned *px; /* 0xRRGGBB */
} Frame;

static int grab(Display *dpy, int x, int y, Frame *f)
{
    XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, (unsigned)f->w,
                            (unsigned)f->h, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    for (int j = 0; j < f->h; ++j) {
        const unsigned *row = (const unsigned *)(img->data + (long)j * img->bytes_per_line);
        for (int i = 0; i < f->w; ++i)
            f->px[j * f->w + i] = (img->bits_per_pixel == 32 ? row[i] : (unsigned)XGetPixel(img, i, j))
                                  & 0xffffffu;
    }
    XDestroyImage(img);
    return 1;
}

static int luma(unsigned p)
{
    return (299 * (int)(p >> 16 & 255) + 587 * (int)(p >> 8 & 255) + 114 * (int)(p & 255)) / 1000;
}

/* Text on the text area's ground, either way round (dark on light or light
 * on dark): the ground is the most common brightness, covering at least a
 * third of the rectangle; ink differs from it by 60 or more, is new since
 * `before` and has ground within 3 pixels to its side. */
static int has_text(const Frame *f, const Frame *before)
{
    long histogram[256] = { 0 }, ink = 0, n = (long)f->w * f->h;
    int ground = 0;
    for (long k = 0; k < n; ++k)
        ++histogram[luma(f->px[k])];
    for (int l = 1; l < 256; ++l)
        if (histogram[l] > histogram[ground])
            ground = l;
    long covered = 0;
    for (int l = ground - 12; l <= ground + 12; ++l)
        covered += l >= 0 && l < 256 ? histogram[l] : 0;
    if (covered * 3 < n)
        return 0;
#define GROUND(p) (abs(luma(p) - ground) <= 12)
    int rows = 0;
    for (int j = 0; j < f->h; ++j) {
        const unsigned *row = f->px + j * f->w;
        int in_row = 0;
        for (int i = 0; i < f->w; ++i) {
            if (abs(luma(row[i]) - ground) < 60 || row[i] == before->px[j * f->w + i])
                continue;
            for (int d = 1; d <= 3; ++d)
                if ((i - d >= 0 && GROUND(row[i - d])) || (i + d < f->w && GROUND(row[i + d]))) {
                    ++in_row;
                    break;
                }
        }
        ink += in_row;
        rows += in_row >= 3;
    }
#undef GROUND
    return ink >= MinPixels && rows * 5 >= f->h;
}

static int changed(const Frame *f, const Frame *before)
{
    long n = 0;
    for (long k = 0; k < (long)f->w * f->h; ++k)
        n += f->px[k] != before->px[k];
    return n >= MinPixels;
}

static void save(const char *prefix, const char *what, const Frame *f)
{
    if (!prefix)
        return;
    char name[4096];
    snprintf(name, sizeof name, "%s-%s.ppm", prefix, what);
    FILE *out = fopen(name, "wb");
    if (!out)
        return;
    fprintf(out, "P6\n%d %d\n255\n", f->w, f->h);
    for (long k = 0; k < (long)f->w * f->h; ++k) {
        unsigned char rgb[3] = { f->px[k] >> 16 & 255, f->px[k] >> 8 & 255, f->px[k] & 255 };
        fwrite(rgb, 1, 3, out);
    }
    fclose(out);
}

static void stop(pid_t pid)
{
    kill(-pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            kill(-pid, SIGKILL); /* whatever it left in its group */
            return;
        }
        sleep_ms(10);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

int main(int argc, char **argv)
{
    int x = 300, y = 200, w = 600, h = 300, key_at = -1, timeout = 30000, opt;
    const char *keyname = "Return", *prefix = NULL;
    while ((opt = getopt(argc, argv, "r:k:K:t:o:")) != -1) {
        switch (opt) {
        case 'r':
            if (sscanf(optarg, "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0) {
                fprintf(stderr, "screenwatch: -r X,Y,W,H\n");
                return 2;
            }
            break;
        case 'k': key_at = atoi(optarg); break;
        case 'K': keyname = optarg; break;
        case 't': timeout = atoi(optarg); break;
        case 'o': prefix = optarg; break;
        default:
            fprintf(stderr, "usage: screenwatch [-r X,Y,W,H] [-k MS] [-K KEYSYM] [-t MS] [-o PREFIX] -- CMD...\n");
            return 2;
        }
    }
    if (optind >= argc) {
        fprintf(stderr, "screenwatch: no command\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "screenwatch: cannot open the display\n");
        return 1;
    }
    int ev, er, maj, min;
    KeyCode key = XKeysymToKeycode(dpy, XStringToKeysym(keyname));
    if (key_at >= 0 && (!XTestQueryExtension(dpy, &ev, &er, &maj, &min) || !key)) {
        fprintf(stderr, "screenwatch: no XTest or no key %s\n", keyname);
        return 1;
    }
    Frame before = { w, h, calloc((size_t)w * h, sizeof(unsigned)) };
    Frame cur = { w, h, calloc((size_t)w * h, sizeof(unsigned)) };
    if (!before.px || !cur.px || !grab(dpy, x, y, &before)) {
        fprintf(stderr, "screenwatch: cannot read the screen at %d,%d %dx%d\n", x, y, w, h);
        return 1;
    }
    /* The picture before the launch: once the screen has stood still for
     * 100 ms with no text in the rectangle (a program ended just before may
     * still be on it), or after 5 s. */
    Frame blank = { w, h, calloc((size_t)w * h, sizeof(unsigned)) };
    if (!blank.px)
        return 1;
    for (int still = 0, waited = 0; waited < 5000; waited += 20) {
        sleep_ms(20);
        grab(dpy, x, y, &cur);
        still = memcmp(cur.px, before.px, (size_t)w * h * sizeof(unsigned)) ? 0 : still + 20;
        memcpy(before.px, cur.px, (size_t)w * h * sizeof(unsigned));
        if (still >= 100 && !has_text(&before, &blank))
            break;
    }

    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        execvp(argv[optind], argv + optind);
        _exit(127);
    }
    if (pid < 0)
        return 1;
    setpgid(pid, pid);

    double first = -1, key_sent = -1, key_paint = -1;
    while (now_ms() - start < timeout && waitpid(pid, NULL, WNOHANG) == 0) {
        sleep_ms(PollMs);
        double t = now_ms();
        if (!grab(dpy, x, y, &cur))
            continue;
        if (first < 0) {
            if (!has_text(&cur, &before))
                continue;
            first = t - start;
            save(prefix, "first", &cur);
            if (key_at < 0)
                break;
        }
        if (key_sent < 0) {
            if (t - start < key_at)
                continue;
            /* The picture the key's paint is compared with: taken now. */
            grab(dpy, x, y, &before);
            XTestFakeKeyEvent(dpy, key, True, CurrentTime);
            XTestFakeKeyEvent(dpy, key, False, CurrentTime);
            XFlush(dpy);
            key_sent = now_ms() - start;
            continue;
        }
        if (changed(&cur, &before)) {
            key_paint = t - start;
            save(prefix, "key", &cur);
            break;
        }
    }
    stop(pid);
    printf("first_paint_ms=%.0f", first);
    if (key_at >= 0)
        printf(" key_ms=%.0f key_paint_ms=%.0f key_latency_ms=%.0f", key_sent, key_paint,
               key_paint >= 0 ? key_paint - key_sent : -1.0);
    printf("\n");
    XCloseDisplay(dpy);
    return 0;
}
