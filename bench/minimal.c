/* The floor for the whole-process figure: read kx.exe, find the block's
   signature and end marker, print its definitions as the listing does, and
   write the file back. Nothing else. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static unsigned char image[60000];
static char listing[100 * 64];

/* A text field up to its NUL, padded with spaces to `width`. */
static char* put_padded(char* out, const char* field, size_t most, size_t width) {
  size_t length = strnlen(field, most);
  memcpy(out, field, length);
  memset(out + length, ' ', width - length);
  return out + width;
}

/* The block's layout: the count at 79, the slots of 44 bytes from 81, each a
   conference name of 31 bytes and a file name of 13. The lines are the
   listing's, formatted by hand: printf would cost more than the whole job. */
static size_t print_definitions(const unsigned char* block) {
  int count = block[79] | block[80] << 8;
  char* out = listing;
  for (int n = 0; n < count && n < 100; ++n) {
    const char* slot = (const char*)block + 81 + 44 * n;
    out[0] = ' ';
    out[1] = n >= 10 ? (char)('0' + n / 10) : ' ';
    out[2] = (char)('0' + n % 10);
    out[3] = ':';
    out[4] = '\t';
    out = put_padded(out + 5, slot, 30, 30);
    *out++ = ' ';
    *out++ = ':';
    out = put_padded(out, slot + 31, 12, 12);
    *out++ = '\n';
  }
  return (size_t)(out - listing);
}

int main(void) {
  int fd = open("kx.exe", O_RDONLY);
  if (fd < 0) return 1;
  ssize_t size = read(fd, image, sizeof image);
  close(fd);
  if (size <= 0) return 1;
  static const char signature[] = "Quorvelmandristakelbonn for MIX by Osk";
  static const char marker[] = "End of Filename Definition List";
  unsigned char* block = memmem(image, (size_t)size, signature, sizeof signature - 1);
  if (block == NULL) return 1;
  if (memmem(block, (size_t)(image + size - block), marker, sizeof marker - 1) == NULL) return 1;
  size_t printed = print_definitions(block);
  if (write(1, listing, printed) != (ssize_t)printed) return 1;
  fd = open("kx.exe", O_WRONLY | O_TRUNC);
  if (fd < 0) return 1;
  ssize_t written = write(fd, image, (size_t)size);
  close(fd);
  return written == size ? 0 : 1;
}
