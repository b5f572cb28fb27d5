/* A full disk for the end-to-end tests, preloaded into the program under test (LD_PRELOAD): a write
   into a regular file whose folder holds a file named ".full-disk" fails as a full disk's does
   (ENOSPC); every other write goes on as usual. The test makes a folder full or frees it by adding or
   removing that file while the program runs. Built on first use by tests/tools/full-disk.mjs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kMarker[] = ".full-disk";

static int in_full_folder(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  char* slash = strrchr(path, '/');
  if (!slash || (size_t)(slash + 1 - path) + sizeof kMarker > sizeof path) return 0;
  memcpy(slash + 1, kMarker, sizeof kMarker);
  return access(path, F_OK) == 0;
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static ssize_t (*next)(int, const void*, size_t);
  if (!next) next = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (count > 0 && in_full_folder(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return next(fd, bytes, count);
}
