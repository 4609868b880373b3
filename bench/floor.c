/* The floor of a report run: the least any program that reports on a folder of LIN files must do.
 * It lists the folder, sorts the names, reads every file whole with openat and read on THREADS
 * threads (a buffer each, kept from file to file), and writes BYTES bytes durably to OUTPUT (a new
 * file, flushed to disk, renamed over the target, the folder flushed).
 *
 *   dravenor-floor FOLDER THREADS OUTPUT BYTES
 *
 * Built with FLOOR_URING (dravenor-floor-uring, Linux with liburing) it reads as dravenor-report
 * does on Linux: each thread opens, reads and closes batches of 16 files through io_uring, with
 * one call into the kernel to hand a batch over and one to wait for it (each file's open, its
 * read, a read of one byte more and its close linked, the file a direct descriptor).
 *
 * Prints the bytes read, so that the reading cannot be left out. POSIX only. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#ifdef FLOOR_URING
#include <liburing.h>
#endif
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

#ifdef FLOOR_URING

enum { kBatch = 16, kBuffer = 1 << 16 };

static void* reader(void* unused) {
  (void)unused;
  struct io_uring ring;
  struct io_uring_params params;
  memset(&params, 0, sizeof params);
  params.flags = IORING_SETUP_SUBMIT_ALL | IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
  if (io_uring_queue_init_params(4 * kBatch, &ring, &params) < 0 ||
      io_uring_register_files_sparse(&ring, kBatch) < 0) {
    fprintf(stderr, "dravenor-floor-uring: no io_uring here\n");
    exit(1);
  }
  char* buffers = malloc((size_t)kBatch * kBuffer);
  char more[kBatch];
  int results[4 * kBatch];
  long long bytes = 0;
  for (;;) {
    const size_t first = atomic_fetch_add(&next_file, kBatch);
    if (first >= count) break;
    const size_t n = count - first < kBatch ? count - first : kBatch;
    for (size_t s = 0; s < n; ++s) {
      struct io_uring_sqe* e = io_uring_get_sqe(&ring);
      io_uring_prep_openat_direct(e, folder, names[first + s], O_RDONLY, 0, (unsigned)s);
      e->flags |= IOSQE_IO_LINK;
      e->user_data = 4 * s;
      e = io_uring_get_sqe(&ring);
      io_uring_prep_read(e, (int)s, buffers + s * kBuffer, kBuffer, (__u64)-1);
      e->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
      e->user_data = 4 * s + 1;
      e = io_uring_get_sqe(&ring);
      io_uring_prep_read(e, (int)s, &more[s], 1, (__u64)-1);
      e->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
      e->user_data = 4 * s + 2;
      e = io_uring_get_sqe(&ring);
      io_uring_prep_close_direct(e, (unsigned)s);
      e->user_data = 4 * s + 3;
    }
    const unsigned asked = (unsigned)(4 * n);
    if (io_uring_submit(&ring) != (int)asked) exit(1);
    for (unsigned seen = 0; seen < asked;) {
      struct io_uring_cqe* cqe;
      if (io_uring_wait_cqe_nr(&ring, &cqe, asked - seen) < 0) continue;
      unsigned head, reaped = 0;
      io_uring_for_each_cqe(&ring, head, cqe) {
        results[cqe->user_data] = cqe->res;
        ++reaped;
      }
      io_uring_cq_advance(&ring, reaped);
      seen += reaped;
    }
    for (size_t s = 0; s < n; ++s) {
      if (results[4 * s + 1] > 0) bytes += results[4 * s + 1];
    }
  }
  atomic_fetch_add(&total, bytes);
  free(buffers);
  io_uring_queue_exit(&ring);
  return NULL;
}

#else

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

#endif

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s FOLDER THREADS OUTPUT BYTES\n", argv[0]);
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
