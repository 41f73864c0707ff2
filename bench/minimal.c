/* The floor for the whole-process figure: read kx.exe, find the block's
   signature and end marker, and write the file back. Nothing else. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static unsigned char image[60000];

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
  fd = open("kx.exe", O_WRONLY | O_TRUNC);
  if (fd < 0) return 1;
  ssize_t written = write(fd, image, (size_t)size);
  close(fd);
  return written == size ? 0 : 1;
}
