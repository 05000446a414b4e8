/* How alike two looks at a window are, for the end-to-end scripts: prints how many pixels of
 * two pictures of R, G, B bytes (of the same size) lie near each other, the distance of two
 * pixels being the root mean square of their channels' differences, and near meaning within 3 %
 * of the full level (the measure `compare -metric AE -fuzz 3%` counts by, which the scripts used
 * before: it took a large part of a second a picture, too slow to look often on a busy machine).
 * Usage: rgb_near <picture> <picture>
 * Exit status 0 with the count on standard output, 1 when a picture cannot be read or the two
 * differ in size. */
#include <stdio.h>
#include <stdlib.h>

static unsigned char* ReadPicture(const char* path, long* size) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    unsigned char* bytes = NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
        bytes = malloc((size_t)*size);
        if (bytes != NULL && fread(bytes, 1, (size_t)*size, file) != (size_t)*size) {
            free(bytes);
            bytes = NULL;
        }
    }
    fclose(file);
    return bytes;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: rgb_near <picture> <picture>\n");
        return 2;
    }
    long size_a = 0, size_b = 0;
    unsigned char* a = ReadPicture(argv[1], &size_a);
    unsigned char* b = ReadPicture(argv[2], &size_b);
    int ok = a != NULL && b != NULL && size_a == size_b && size_a % 3 == 0;
    if (ok) {
        /* Near: (dr^2 + dg^2 + db^2) / 3 <= (0.03 * 255)^2, kept in integers. */
        const long limit = 3L * 765L * 765L;  /* 3 * (7.65 * 100)^2, against 100^2 * sums */
        long near = 0;
        for (long i = 0; i < size_a; i += 3) {
            const long dr = (long)a[i] - b[i], dg = (long)a[i + 1] - b[i + 1],
                       db = (long)a[i + 2] - b[i + 2];
            near += (dr * dr + dg * dg + db * db) * 10000L <= limit;
        }
        printf("%ld\n", near);
    }
    free(a);
    free(b);
    return ok ? 0 : 1;
}
