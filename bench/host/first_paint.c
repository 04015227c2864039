/*
 * first-paint: starts a program on the current X display and reports, as one JSON line,
 *   first_paint_ms  time from the start until the screen shows content (at least MIN_COLOURS
 *                   distinct colours on a sampling grid: an empty window or a blank page has one or two)
 *   pss_kib / rss_kib  memory of the program and all its descendants SETTLE_MS after that paint
 *                   (proportional set size counts shared pages once across the processes), and the
 *                   proportional size of each process by name.
 * usage: first-paint [--timeout SECONDS] [--settle MS] -- PROGRAM [ARGS...]
 * The program and its descendants are ended before the helper exits.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MIN_COLOURS = 12, GRID = 8, MAX_PIDS = 4096 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int distinct_colours(Display* d, Window root, int w, int h) {
  XImage* img = XGetImage(d, root, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!img) return 0;
  unsigned long seen[64];
  int n = 0;
  for (int y = 0; y < h && n < 64; y += GRID)
    for (int x = 0; x < w && n < 64; x += GRID) {
      unsigned long p = XGetPixel(img, x, y);
      int known = 0;
      for (int i = 0; i < n; i++)
        if (seen[i] == p) { known = 1; break; }
      if (!known) seen[n++] = p;
    }
  XDestroyImage(img);
  return n;
}

/* Collects `root` and every process whose parent chain leads to it. */
static int descendants(pid_t root, pid_t* out) {
  int n = 0;
  out[n++] = root;
  for (int grew = 1; grew;) {
    grew = 0;
    DIR* proc = opendir("/proc");
    if (!proc) break;
    struct dirent* e;
    while ((e = readdir(proc))) {
      pid_t pid = (pid_t)atoi(e->d_name);
      if (pid <= 0) continue;
      int known = 0;
      for (int i = 0; i < n; i++)
        if (out[i] == pid) { known = 1; break; }
      if (known) continue;
      char path[64], buf[512];
      snprintf(path, sizeof path, "/proc/%d/stat", pid);
      FILE* f = fopen(path, "r");
      if (!f) continue;
      size_t len = fread(buf, 1, sizeof buf - 1, f);
      fclose(f);
      buf[len] = 0;
      char* close_paren = strrchr(buf, ')');
      if (!close_paren) continue;
      char state;
      int ppid;
      if (sscanf(close_paren + 2, "%c %d", &state, &ppid) != 2) continue;
      for (int i = 0; i < n; i++)
        if (out[i] == ppid && n < MAX_PIDS) {
          out[n++] = pid;
          grew = 1;
          break;
        }
    }
    closedir(proc);
  }
  return n;
}

static long rollup_kib(pid_t pid, const char* field) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  long value = 0;
  size_t flen = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, flen) == 0) {
      value = atol(line + flen);
      break;
    }
  fclose(f);
  return value;
}

int main(int argc, char** argv) {
  double timeout_s = 60;
  int settle_ms = 3000;
  int i = 1;
  for (; i < argc; i++) {
    if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout_s = atof(argv[++i]);
    else if (!strcmp(argv[i], "--settle") && i + 1 < argc) settle_ms = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--")) { i++; break; }
    else break;
  }
  if (i >= argc) {
    fprintf(stderr, "usage: first-paint [--timeout S] [--settle MS] -- PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "first-paint: cannot open the display\n");
    return 2;
  }
  Window root = DefaultRootWindow(d);
  XWindowAttributes attrs;
  XGetWindowAttributes(d, root, &attrs);

  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[i], argv + i);
    _exit(127);
  }
  const int trace = getenv("FIRST_PAINT_TRACE") != NULL;
  int last_colours = -1;
  double painted = -1;
  while (now_ms() - start < timeout_s * 1e3) {
    const int colours = distinct_colours(d, root, attrs.width, attrs.height);
    if (trace && colours != last_colours) fprintf(stderr, "first-paint: %8.1f ms: %d colours\n", now_ms() - start, colours);
    last_colours = colours;
    if (colours >= MIN_COLOURS) {
      painted = now_ms() - start;
      break;
    }
    if (waitpid(child, NULL, WNOHANG) == child) break;
    usleep(2000);
  }
  long pss = 0, rss = 0;
  static pid_t pids[MAX_PIDS];
  static char by_process[8192];
  size_t used = 0;
  if (painted >= 0) usleep((useconds_t)settle_ms * 1000);
  const int processes = descendants(child, pids);
  if (painted >= 0)
    for (int k = 0; k < processes; k++) {
      const long p = rollup_kib(pids[k], "Pss:");
      pss += p;
      rss += rollup_kib(pids[k], "Rss:");
      char path[64], comm[64] = "?";
      snprintf(path, sizeof path, "/proc/%d/comm", pids[k]);
      FILE* f = fopen(path, "r");
      if (f) {
        if (fgets(comm, sizeof comm, f)) comm[strcspn(comm, "\n\"\\")] = 0;
        fclose(f);
      }
      if (used < sizeof by_process - 100)
        used += (size_t)snprintf(by_process + used, sizeof by_process - used, "%s\"%s\": %ld", k ? ", " : "", comm, p);
    }
  /* End the program, its process group and any descendant that left the group. */
  kill(-child, SIGTERM);
  for (int k = 1; k < processes; k++) kill(pids[k], SIGTERM);
  usleep(500000);
  kill(-child, SIGKILL);
  for (int k = 1; k < processes; k++) kill(pids[k], SIGKILL);
  waitpid(child, NULL, 0);
  XCloseDisplay(d);
  if (painted < 0) {
    fprintf(stderr, "first-paint: no content within %.0f s\n", timeout_s);
    return 1;
  }
  printf("{\"first_paint_ms\": %.1f, \"pss_kib\": %ld, \"rss_kib\": %ld, \"processes\": %d, \"pss_kib_by_process\": {%s}}\n",
         painted, pss, rss, processes, by_process);
  return 0;
}
