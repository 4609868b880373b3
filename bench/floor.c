/* The floor of a report run: the least any program that reports on a folder of LIN files must do.
 * It lists the folder, sorts the names, reads every file whole with openat and read on THREADS
 * threads (a buffer each, kept from file to file), and writes BYTES bytes durably to OUTPUT (a new
 * file, flushed to disk, renamed over the target, the folder flushed).
 *
 *   dravenor-floor FOLDER THREADS OUTPUT BYTES
 *
 * Prints the bytes read, so that the reading cannot be left out. POSIX only. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char** names;
static size_t count;
static int folder;
static atomic_size_t next_file;
static atomic_llong total;

static int by_name(const void* a, const void* b) {
  return strcmp(*(char* const*)a, *(char* const*)b);
}

static void* reader(void* unused) {
  (void)unused;
  size_t size = 1 << 16;
  char* buffer = malloc(size);
  long long bytes = 0;
  for (size_t i; (i = atomic_fetch_add(&next_file, 1)) < count;) {
    const int fd = openat(folder, names[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    size_t used = 0;
    for (ssize_t got; (got = read(fd, buffer + used, size - used)) > 0;) {
      used += (size_t)got;
      if (used == size) buffer = realloc(buffer, size *= 2);
    }
    bytes += (long long)used;
    close(fd);
  }
  atomic_fetch_add(&total, bytes);
  free(buffer);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: dravenor-floor FOLDER THREADS OUTPUT BYTES\n");
    return 2;
  }
  folder = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = folder < 0 ? NULL : fdopendir(dup(folder));
  if (!dir) return 1;
  size_t room = 1024;
  names = malloc(room * sizeof *names);
  for (struct dirent* e; (e = readdir(dir));) {
    const size_t n = strlen(e->d_name);
    if (n < 4 || strcasecmp(e->d_name + n - 4, ".lin") != 0) continue;
    if (count == room) names = realloc(names, (room *= 2) * sizeof *names);
    names[count++] = strdup(e->d_name);
  }
  closedir(dir);
  qsort(names, count, sizeof *names, by_name);

  const int threads = atoi(argv[2]) > 0 ? atoi(argv[2]) : 1;
  pthread_t* pool = malloc((size_t)threads * sizeof *pool);
  for (int t = 0; t < threads; ++t) pthread_create(&pool[t], NULL, reader, NULL);
  for (int t = 0; t < threads; ++t) pthread_join(pool[t], NULL);

  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor-tmp", argv[3]);
  const int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  size_t left = (size_t)atoll(argv[4]);
  char block[1 << 16];
  memset(block, 'x', sizeof block);
  while (left > 0) {
    const size_t n = left < sizeof block ? left : sizeof block;
    if (write(out, block, n) != (ssize_t)n) return 1;
    left -= n;
  }
  if (fsync(out) != 0 || close(out) != 0 || rename(temp, argv[3]) != 0) return 1;
  char parent[4096];
  snprintf(parent, sizeof parent, "%s", argv[3]);
  char* slash = strrchr(parent, '/');
  if (slash) *slash = '\0';
  const int dirfd = open(slash ? parent : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    fsync(dirfd);
    close(dirfd);
  }
  printf("%lld\n", (long long)atomic_load(&total));
  return 0;
}
