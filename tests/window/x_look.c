/* One look at a window for the end-to-end scripts: its picture as R, G, B bytes, row by row,
 * written to a file (what `import -window <id> -depth 8 rgb:<file>` writes, at a small part of
 * its cost: the scripts look many times a second while they wait, and on a busy machine the
 * looks must not be what keeps the engine from drawing).
 * Usage: x_look <window id | root> <file>
 * Exit status 0 when the picture was written, 1 when the window or the display could not be
 * read (the file is then left as it was). With X_LOOK_COMPARE set in the environment, a picture
 * read the quick way is also read pixel by pixel, and the look fails with status 3 when the two
 * differ (a test of the window's frames sets it). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failed;

static int NoteError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    failed = 1;
    return 0;
}

/* How to take one colour out of a pixel: where its mask's lowest bit lies and how many bits
 * it has. */
typedef struct {
    unsigned long mask;
    int shift, bits;
} ChannelShape;

static ChannelShape ShapeOf(unsigned long mask) {
    ChannelShape shape = {mask, 0, 0};
    if (mask == 0) return shape;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shape.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++shape.bits;
    }
    return shape;
}

static unsigned char Channel(unsigned long pixel, const ChannelShape* shape) {
    if (shape->bits == 0) return 0;
    const unsigned long value = (pixel & shape->mask) >> shape->shift;
    if (shape->bits >= 8) return (unsigned char)(value >> (shape->bits - 8));
    return (unsigned char)(value * 255 / ((1ul << shape->bits) - 1));
}

/* The X server's usual picture: 32 bits a pixel in the machine's byte order, eight bits a
 * colour. Read straight from the rows; any other form goes pixel by pixel through Xlib. */
static int IsPlain32(const XImage* image) {
    return image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
           image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
}

static void ConvertPlain32(const XImage* image, unsigned char* out) {
    for (int y = 0; y < image->height; ++y) {
        const unsigned char* row = (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x, row += 4) {
            *out++ = row[2];
            *out++ = row[1];
            *out++ = row[0];
        }
    }
}

static void ConvertAny(XImage* image, unsigned char* out) {
    const ChannelShape red = ShapeOf(image->red_mask), green = ShapeOf(image->green_mask),
                       blue = ShapeOf(image->blue_mask);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            *out++ = Channel(pixel, &red);
            *out++ = Channel(pixel, &green);
            *out++ = Channel(pixel, &blue);
        }
    }
}

/* 1 when the quick reading and the pixel by pixel one agree (or no comparison was asked). */
static int QuickReadingAgrees(XImage* image, const unsigned char* quick, size_t size) {
    if (getenv("X_LOOK_COMPARE") == NULL) return 1;
    unsigned char* plain = malloc(size);
    if (plain == NULL) return 0;
    ConvertAny(image, plain);
    const int same = memcmp(plain, quick, size) == 0;
    free(plain);
    if (!same) fprintf(stderr, "x_look: the quick reading differs from the plain one\n");
    return same;
}

/* 1 written, 0 not written, -1 the readings disagree. */
static int WritePicture(XImage* image, const char* path) {
    const size_t size = (size_t)image->width * (size_t)image->height * 3;
    unsigned char* bytes = malloc(size);
    if (bytes == NULL) return 0;
    if (IsPlain32(image)) {
        ConvertPlain32(image, bytes);
        if (!QuickReadingAgrees(image, bytes, size)) {
            free(bytes);
            return -1;
        }
    } else {
        ConvertAny(image, bytes);
    }
    /* Written beside the file and renamed over it, so that a reader never sees half a look. */
    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.part", path) >= (int)sizeof temporary) {
        free(bytes);
        return 0;
    }
    FILE* file = fopen(temporary, "wb");
    int ok = file != NULL && fwrite(bytes, 1, size, file) == size;
    if (file != NULL && fclose(file) != 0) ok = 0;
    free(bytes);
    if (ok && rename(temporary, path) != 0) ok = 0;
    if (!ok) remove(temporary);
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: x_look <window id | root> <file>\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    Window window = DefaultRootWindow(display);
    if (strcmp(argv[1], "root") != 0) {
        char* end = NULL;
        window = strtoul(argv[1], &end, 0);
        if (end == argv[1] || *end != '\0') {
            XCloseDisplay(display);
            return 1;
        }
    }
    XSetErrorHandler(NoteError);
    XWindowAttributes attributes;
    int ok = XGetWindowAttributes(display, window, &attributes) != 0 && !failed &&
             attributes.map_state == IsViewable;
    XImage* image = NULL;
    if (ok) {
        image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                          (unsigned)attributes.height, AllPlanes, ZPixmap);
        XSync(display, False);
        ok = image != NULL && !failed;
    }
    int written = 0;
    if (ok) written = WritePicture(image, argv[2]);
    if (image != NULL) XDestroyImage(image);
    XCloseDisplay(display);
    return written == 1 ? 0 : written < 0 ? 3 : 1;
}
