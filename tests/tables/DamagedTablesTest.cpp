// Damaged copies of the shipped tables, each given to `--check-data` and to a
// headless boot of the real game (two child processes, a timeout and a memory
// bound each). For every damage both must agree: both accept, and the boot
// then plays a city; or both reject with exit 2 and the very same first error
// (file:line:column and text). Neither may crash, hang or grow past the bound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the same game binary twice on each broken copy of the tables and compares how the two runs
// end. The case list pairs a damage function with the verdict, place and text expected of it. The
// test gives each case a directory tree of its own, applies the damage there and prepares two
// Child objects, which runAll starts a few at a time and polls until they end. Outcomes are
// compared only after the last child is reaped. The order within a case matters: copy the tables,
// open the permissions, do the damage, run, then restore the permissions so the trees can be
// deleted.
extern char** environ;

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/Resources.h"

namespace {

namespace fs = std::filesystem;

// Counted from each child's own start, so time spent waiting for a free slot does not use it up.
constexpr double kTimeoutSeconds = 90;      // a hang, not a slow machine
// In kilobytes, because it is compared with VmRSS from /proc: 1536 * 1024 = 1572864 kB, which is
// 1.5 GB.
constexpr long kMemoryBoundKb = 1536 * 1024;  // a boot under ASan takes about 200 MB
constexpr int kParallel = 4;                // child processes at once
constexpr int kBootFrames = 260;            // logo (138 frames), story, then city 1 for ~120 frames

// --- child processes ---------------------------------------------------------------------

struct Outcome {
  // Stays -1 unless the child exits by itself, so a killed child can match neither of the expected
  // codes, 0 and 2.
  int exitCode = -1;  ///< -1 when killed by a signal
  int signal = 0;
  bool timedOut = false;
  bool overMemory = false;
  // The highest of the samples taken while polling; a spike between two polls is not seen.
  long peakKb = 0;
  std::string out, err;
};

// Takes the number from a line such as "VmRSS:   204800 kB": the label is six characters, and atol
// skips the blanks and stops before the unit. A process without that line, for example one that
// has ended but is not yet reaped, gives 0, which the caller's max ignores.
long residentKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Reads the bytes unchanged, NULs and carriage returns included, which the encoding and line-end
// cases depend on. A file that cannot be opened reads as empty.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// One run of the game binary with its own environment, watched for time and memory.
class Child {
 public:
  // The log directory must exist before start(), which creates only the two files in it. Nothing
  // runs until start() is called.
  Child(std::vector<std::string> args, std::vector<std::string> env, fs::path logDir, bool asNobody)
      : args_(std::move(args)), env_(std::move(env)), out_(logDir / "out"), err_(logDir / "err"), nobody_(asNobody) {}

  void start() {
    // Everything the child needs is built before fork: after it, only system calls.
    std::vector<std::string> envStrings = env_;
    // The test's own environment is passed on, except for variables this child sets itself. The
    // comparison includes the '=', so "FC_ASSETS=" replaces FC_ASSETS but leaves a longer name
    // such as FC_ASSETS_X alone.
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      bool overridden = false;
      for (const std::string& mine : env_) overridden = overridden || kv.rfind(mine.substr(0, mine.find('=') + 1), 0) == 0;
      if (!overridden) envStrings.push_back(kv);
    }
    // These arrays hold pointers into envStrings and args_, so they are filled only once
    // envStrings is complete: a later push_back could move the strings and leave the pointers
    // dangling. execve needs both arrays to end in a null pointer.
    std::vector<char*> envp, argv;
    for (std::string& kv : envStrings) envp.push_back(kv.data());
    envp.push_back(nullptr);
    for (std::string& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    started_ = std::chrono::steady_clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      // Opened before any rights are given up, so the log directories need not be writable by
      // nobody. The descriptors stay usable after the change of user and across the exec.
      int o = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      int e = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(o, 1);
      dup2(e, 2);
      // Root reads every file through its override capabilities. Dropped from the
      // bounding set (so the exec cannot give them back), a mode-0 file of root's is
      // unreadable to root too, while the binary stays reachable wherever the build
      // lives (a clone under a private 0700 folder included). Where they cannot be
      // dropped, the unreadable cases run as nobody.
      if (nobody_ && geteuid() == 0) {
        // The second drop is tried only if the first succeeded, and both must succeed: either
        // capability alone would still let root read a mode-0 file.
        const bool dropped = prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                             prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
        // The group goes first, because after setuid the process is no longer root and may not
        // change its group. Exit code 125 tells the test that the rights could not be dropped, as
        // opposed to a verdict of the game.
        if (!dropped && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
      }
      execve(argv[0], argv.data(), envp.data());
      // Reached only when execve fails. _exit skips the exit handlers and stream flushing
      // inherited from the test process, which would otherwise run a second time here. 127 matches
      // neither expected code, so a binary that cannot start fails its case.
      _exit(127);
    }
  }

  /// True once the child has ended (or was killed for time or memory).
  bool poll() {
    // An ended child is already reaped, so waiting for its pid again would be wrong; the stored
    // outcome stands.
    if (done_) return true;
    int status = 0;
    // WNOHANG makes this return 0 at once while the child still runs, so one loop can watch
    // several children.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) {
      outcome_.peakKb = std::max(outcome_.peakKb, residentKb(pid_));
      double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
      if (outcome_.peakKb > kMemoryBoundKb) outcome_.overMemory = true;
      if (s > kTimeoutSeconds) outcome_.timedOut = true;
      // The kill only asks for the end. This call still returns false, and a later poll reaps the
      // child and records signal 9, so a child stopped here shows both its flag and a signal.
      if (outcome_.overMemory || outcome_.timedOut) kill(pid_, SIGKILL);
      return false;
    }
    done_ = true;
    // The two macros exclude each other, so either the exit code or the signal is set and the
    // other keeps its default.
    if (WIFEXITED(status)) outcome_.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome_.signal = WTERMSIG(status);
    // Read only after the child has ended, so the text is complete up to the point where it
    // stopped.
    outcome_.out = readFile(out_);
    outcome_.err = readFile(err_);
    return true;
  }
  // Meaningful once poll() has returned true; before that the exit code and the texts still hold
  // their defaults. The reference lives as long as this Child.
  const Outcome& outcome() const { return outcome_; }

 private:
  // The argument strings are what argv points at during start(), so they must not change between
  // filling argv and the exec.
  std::vector<std::string> args_, env_;
  fs::path out_, err_;
  // Has an effect only when the test itself runs as root; an ordinary user is already refused a
  // mode-0 file.
  bool nobody_;
  pid_t pid_ = -1;
  bool done_ = false;
  std::chrono::steady_clock::time_point started_;
  Outcome outcome_;
};

/// Runs every child, at most kParallel at once.
void runAll(std::vector<Child*> children) {
  // Only pointers are queued; the caller keeps the children alive until this returns.
  std::deque<Child*> waiting(children.begin(), children.end());
  std::vector<Child*> running;
  // Ends when nothing waits and nothing runs, so every child has been reaped by then and its
  // outcome is final.
  while (!waiting.empty() || !running.empty()) {
    // Refills free slots at the start of each round. With 4 slots and 10 children, 4 start at once
    // and the others follow as slots come free.
    while (!waiting.empty() && int(running.size()) < kParallel) {
      waiting.front()->start();
      running.push_back(waiting.front());
      waiting.pop_front();
    }
    // The pause keeps the loop from spinning and also sets how often time and memory are sampled,
    // roughly a hundred times a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The predicate does the real work: poll() samples, kills or reaps each running child, and
    // those that have ended leave the list.
    std::erase_if(running, [](Child* c) { return c->poll(); });
  }
}

// --- editing the tables ----------------------------------------------------------------

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Splits at LF only, so a CR stays at the end of the last cell. A final line break adds no extra
// empty line.
std::vector<std::string> linesOf(const fs::path& p) {
  std::vector<std::string> out;
  std::stringstream in(readFile(p));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}
// Ends every line with LF, the last one too, even if the file read before had no final line break.
void writeLines(const fs::path& p, const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  writeFile(p, s);
}
// Keeps empty cells, so positions stay true: "a", tab, tab, "b" gives three cells, the middle one
// empty. An empty line gives one empty cell, which is why callers may take cell 0 of any line.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t t = line.find('\t', start);
    out.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
    if (t == std::string::npos) return out;
    start = t + 1;
  }
}
// The inverse of cells(): splitting a line and joining it again gives the same text, so an edit
// changes only the cell it means to.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "\t" : "") + v[i];
  return s;
}

/// A table file of the damaged copy; edits return the "file:line:column" they touched.
struct Table {
  // No content is cached. Every method reads the file again, so several edits to one table build
  // on each other, and a line number taken before an edit may no longer fit after it.
  fs::path path;
  std::string name() const { return path.filename().string(); }
  /// 1-based column of `column` in the header.
  int column(const std::string& col) const {
    // The names are on the first line and must match exactly, letter case included.
    auto head = cells(linesOf(path).at(0));
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == col) return int(i) + 1;
    ADD_FAILURE() << name() << " has no column " << col;
    return 0;
  }
  /// 1-based line of the row with id `id`.
  int line(const std::string& id) const {
    auto lines = linesOf(path);
    for (size_t i = 3; i < lines.size(); ++i)
      if (cells(lines[i]).at(0) == id) return int(i) + 1;
    ADD_FAILURE() << name() << " has no row " << id;
    return 0;
  }
  std::string at(int line, int column = 0) const {
    return name() + ":" + std::to_string(line) + (column ? ":" + std::to_string(column) : "");
  }
  /// Sets the cell `col` of row `id`.
  std::string set(const std::string& id, const std::string& col, const std::string& value) const {
    auto lines = linesOf(path);
    // Both positions are looked up before the write, because setting the id column makes the row
    // impossible to find under its old id. If either lookup fails and gives 0, the checked at()
    // calls below throw instead of editing another cell.
    const int ln = line(id), c = column(col);
    auto cs = cells(lines.at(size_t(ln - 1)));
    // The value goes in raw, so a case can plant NUL or invalid bytes. A tab or line break in it
    // would shift the cells or split the row.
    cs.at(size_t(c - 1)) = value;
    lines[size_t(ln - 1)] = join(cs);
    writeLines(path, lines);
    return at(ln, c);
  }
  /// Removes the row with id `id`; returns the file (the gap is found as a whole-file error).
  void drop(const std::string& id) const {
    auto lines = linesOf(path);
    // Later rows move up one line, so positions taken earlier in this table no longer fit.
    lines.erase(lines.begin() + line(id) - 1);
    writeLines(path, lines);
  }
  /// Keeps the first `n` lines.
  void keep(size_t n) const {
    auto lines = linesOf(path);
    // The min stops resize from lengthening a short file with blank lines.
    lines.resize(std::min(n, lines.size()));
    writeLines(path, lines);
  }
};

// --- the cases -----------------------------------------------------------------------------

enum Verdict { Accept, Reject };

/// Applies a damage to the data directory; returns where the first error must
/// be ("city.txt:17:5", "city.txt:17" or "city.txt"; "" for an accepted case).
using Damage = std::function<std::string(const fs::path& data)>;

// One damage with what both runs must make of it. For an accepted case the place and the text are
// not looked at.
struct Case {
  const char* what;
  Verdict verdict;
  Damage damage;
  const char* text = "";  ///< part of the first error
  bool unreadable = false;  ///< a permission case (run as nobody when the test runs as root)
};

// Takes the name without its extension: "city" stands for city.txt in the damaged directory.
Table T(const fs::path& data, const char* file) { return Table{data / (std::string(file) + ".txt")}; }

/// "file:line" of a "file:line:column" (encoding faults name the byte, not the cell).
std::string noColumn(const std::string& where) { return where.substr(0, where.rfind(':')); }

std::string randomBytes(size_t n, unsigned seed) {
  // The standard fixes the sequence of mt19937 for a given seed, so each run and each platform
  // gets the same bytes and the same first error.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng() & 0xFF);
  return s;
}

std::string utf16le(const std::string& ascii, bool bom) {
  std::string s = bom ? std::string("\xFF\xFE", 2) : std::string();
  for (char c : ascii) {
    s += c;
    s += '\0';
  }
  return s;
}

std::vector<Case> cases() {
  using P = const fs::path&;
  return {
      // Files that are not there, or not files.
      {"missing city table", Reject, [](P d) { fs::remove(d / "city.txt"); return std::string("city.txt"); }, "not found"},
      {"missing local table", Reject, [](P d) { fs::remove(d / "local.txt"); return std::string("local.txt"); }, "not found"},
      {"missing kill table", Reject, [](P d) { fs::remove(d / "kill.txt"); return std::string("kill.txt"); }, "not found"},
      {"a directory in place of the city table", Reject,
       [](P d) { fs::remove(d / "city.txt"); fs::create_directory(d / "city.txt"); return std::string("city.txt"); },
       "is a directory"},
      {"a symlink loop in place of the enemy table", Reject,
       [](P d) { fs::remove(d / "enemy.txt"); fs::create_symlink("enemy.txt", d / "enemy.txt"); return std::string("enemy.txt"); },
       "cannot be read"},
      {"a pipe in place of the kill table (a read would block)", Reject,
       [](P d) { fs::remove(d / "kill.txt"); mkfifo((d / "kill.txt").c_str(), 0666); return std::string("kill.txt"); },
       "not a regular file"},
      {"the gun table links to /dev/zero", Reject,
       [](P d) { fs::remove(d / "gun.txt"); fs::create_symlink("/dev/zero", d / "gun.txt"); return std::string("gun.txt"); },
       "not a regular file"},
      {"an unreadable pet table", Reject,
       [](P d) { fs::permissions(d / "pet.txt", fs::perms::none); return std::string("pet.txt"); }, "cannot be read", true},
      {"an unreadable data directory", Reject,
       [](P d) { fs::permissions(d, fs::perms::none); return std::string("local.txt"); }, "cannot be read", true},
      {"no data directory at all", Reject, [](P d) { fs::remove_all(d); return std::string("local.txt"); }, "not found"},
      {"a table over 8 MB", Reject,
       [](P d) {
         // Appends 9 << 20 = 9437184 line breaks. The shipped rows stay as they were, so the size
         // is what is wrong with the file, and the error names no line.
         std::ofstream(d / "local.txt", std::ios::app | std::ios::binary) << std::string(9 << 20, '\n');
         return std::string("local.txt");
       },
       "bytes; a table holds at most"},
      // Contents that are not a table.
      {"empty enemy table", Reject, [](P d) { writeFile(d / "enemy.txt", ""); return std::string("enemy.txt"); }, "table is empty"},
      {"a gun table of blank lines", Reject, [](P d) { writeFile(d / "gun.txt", "\n\r\n\n"); return std::string("gun.txt"); },
       "table is empty"},
      {"a hero table that ends inside its header", Reject,
       [](P d) { T(d, "hero").keep(2); return std::string("hero.txt"); }, "ends inside its three header lines"},
      {"enemy table with only its header (the cities would be empty)", Reject,
       [](P d) { T(d, "enemy").keep(3); return T(d, "city").at(T(d, "city").line("1"), T(d, "city").column("p1")); },
       "Invalid enemy id 1"},
      {"talent table with only its header", Reject, [](P d) { T(d, "talentGun").keep(3); return std::string("talentGun.txt"); },
       "no row for talent 1 at rank 0"},
      {"kill table with only its header (no bounties to offer)", Accept, [](P d) { T(d, "kill").keep(3); return std::string(); }},
      {"binary bytes as the pet table", Reject,
       [](P d) { writeFile(d / "pet.txt", randomBytes(4096, 7)); return std::string("pet.txt:1"); }, ""},
      {"a NUL byte in a text", Reject,
       [](P d) { return noColumn(T(d, "local").set("1005", "en", std::string("So\0und", 6))); }, "NUL byte"},
      {"Latin-1 bytes in a text", Reject, [](P d) { return noColumn(T(d, "local").set("1005", "fr", "Fran\xE7" "ais")); },
       "is not UTF-8"},
      {"an overlong UTF-8 form", Reject, [](P d) { return noColumn(T(d, "local").set("1005", "de", "\xC0\xAF")); },
       "is not UTF-8"},
      {"gun table saved as UTF-16 with its mark", Reject,
       [](P d) { writeFile(d / "gun.txt", utf16le(readFile(d / "gun.txt"), true)); return std::string("gun.txt:1:1"); },
       "UTF-16"},
      {"kill table saved as UTF-16 without a mark", Reject,
       [](P d) { writeFile(d / "kill.txt", utf16le(readFile(d / "kill.txt"), false)); return std::string("kill.txt:1:2"); },
       "NUL byte"},
      {"a byte order mark before the city header", Reject,
       [](P d) { writeFile(d / "city.txt", "\xEF\xBB\xBF" + readFile(d / "city.txt")); return std::string("city.txt:1:1"); },
       "byte order mark"},
      {"CR LF line ends in every table", Accept,
       [](P d) {
         for (const auto& e : fs::directory_iterator(d)) {
           // Each file is read whole before it is rewritten under the same name, since opening it
           // for writing empties it.
           std::string s = readFile(e.path()), out;
           for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
           writeFile(e.path(), out);
         }
         return std::string();
       }},
      {"old Mac CR line ends in the kill table", Accept,
       [](P d) {
         std::string s = readFile(d / "kill.txt");
         // Afterwards the file holds no LF at all, so a reader that splits at LF alone would see
         // one single line.
         for (char& c : s) c = c == '\n' ? '\r' : c;
         writeFile(d / "kill.txt", s);
         return std::string();
       }},
      {"a 10 MB line", Reject, [](P d) { T(d, "city").set("3", "name", std::string(10 << 20, 'x')); return std::string("city.txt"); },
       "bytes; a table holds at most"},
      {"a 100 KB line", Reject, [](P d) { return noColumn(T(d, "city").set("3", "name", std::string(100 << 10, 'x'))); },
       "line is longer than"},
      // Columns.
      {"a city row cut short", Reject,
       [](P d) {
         Table t = T(d, "city");
         auto lines = linesOf(t.path);
         // Looked up before the row is cut, and used again for the expected place.
         const int ln = t.line("7");
         auto cs = cells(lines[size_t(ln - 1)]);
         // Cells 1 to 5 remain, so the first missing one, and the column the error must name, is
         // 6.
         cs.resize(5);
         lines[size_t(ln - 1)] = join(cs);
         writeLines(t.path, lines);
         return t.at(ln, 6);
       },
       "row has 5 columns"},
      {"extra cells after every gun row", Accept,
       [](P d) {
         auto lines = linesOf(d / "gun.txt");
         // Only data rows grow by two cells; the header does not, so the extra cells belong to no
         // named column.
         for (size_t i = 3; i < lines.size(); ++i) lines[i] += "\textra\t9";
         writeLines(d / "gun.txt", lines);
         return std::string();
       }},
      {"an extra column in the enemy table", Accept,
       [](P d) {
         auto lines = linesOf(d / "enemy.txt");
         // Every line gets one more cell, with the name on the first line, so header and rows stay
         // equally long.
         for (size_t i = 0; i < lines.size(); ++i) lines[i] += i == 0 ? "\tnote" : "\tx";
         writeLines(d / "enemy.txt", lines);
         return std::string();
       }},
      {"the enemy columns in another order", Accept,
       [](P d) {
         auto lines = linesOf(d / "enemy.txt");
         // The header lines are reversed along with the rows, so each value still stands under its
         // own name. The id is no longer in the first cell, so Table::line cannot be used on this
         // copy afterwards.
         for (std::string& l : lines) {
           auto cs = cells(l);
           std::reverse(cs.begin(), cs.end());
           l = join(cs);
         }
         writeLines(d / "enemy.txt", lines);
         return std::string();
       }},
      {"a renamed header column", Reject,
       [](P d) {
         Table t = T(d, "enemy");
         // Must come before the rename, as the lookup needs the old name. The new one differs only
         // in case, so the case also shows that names are matched exactly.
         const int c = t.column("hp");
         auto lines = linesOf(t.path);
         auto cs = cells(lines[0]);
         cs[size_t(c - 1)] = "HP";
         lines[0] = join(cs);
         writeLines(t.path, lines);
         // Names only the header line, since a column that is absent has no position to report.
         return std::string("enemy.txt:1");
       },
       "header lacks column 'hp'"},
      {"a changed type row", Accept,
       [](P d) {
         auto lines = linesOf(d / "city.txt");
         auto cs = cells(lines[1]);
         // Replaces each cell of the second header line and leaves names and data alone;
         // acceptance means the stated types do not decide how cells are read.
         for (auto& c : cs) c = "float";
         lines[1] = join(cs);
         writeLines(d / "city.txt", lines);
         return std::string();
       }},
      {"the type row left out", Reject,
       [](P d) {
         auto lines = linesOf(d / "pet.txt");
         // Everything below moves up one line, so the first pet row lands in the third header line
         // and is skipped as such. That is why the error speaks of a missing row 1 and not of the
         // header.
         lines.erase(lines.begin() + 1);
         writeLines(d / "pet.txt", lines);
         return std::string("pet.txt");
       },
       "no row 1 (pet stages"},
      // Numbers.
      {"letters in a column without behaviour", Accept, [](P d) { T(d, "city").set("1", "hard", "abc"); return std::string(); }},
      {"letters in an enemy's hp", Reject, [](P d) { return T(d, "enemy").set("3", "hp", "lots"); }, "column 'hp' is 0"},
      {"letters in a city id", Reject, [](P d) { T(d, "city").set("9", "id", "nine"); return std::string("city.txt"); },
       "no row 9 (cities"},
      {"an int beyond 32 bits", Reject, [](P d) { return T(d, "city").set("2", "coin", "99999999999"); }, "not a whole number"},
      {"1e30 in an integer cell", Reject, [](P d) { return T(d, "city").set("2", "denEnemy", "1e30"); }, "not a whole number"},
      {"2.5 in an integer cell", Reject, [](P d) { return T(d, "pet").set("2", "hp", "2.5"); }, "not a whole number"},
      {"NaN hit points", Reject, [](P d) { return T(d, "enemy").set("5", "hp", "nan"); }, "column 'hp' is nan"},
      {"inf hit points", Reject, [](P d) { return T(d, "enemy").set("5", "hp", "inf"); }, "column 'hp' is inf"},
      {"-inf attack", Reject, [](P d) { return T(d, "gun").set("2", "atk", "-inf"); }, "column 'atk' is -inf"},
      {"1e400 as a real", Reject, [](P d) { return T(d, "city").set("4", "bossLife", "1e400"); }, "not a decimal number"},
      {"a real beyond a float", Reject,
       [](P d) { return T(d, "gun").set("4", "shotDist", "1" + std::string(50, '0') + ".0"); }, "not a decimal number"},
      {"hero hit points inf", Reject, [](P d) { return T(d, "hero").set("1", "hp", "inf"); }, "column 'hp' is inf"},
      // Divisors and counts.
      {"no shots per second", Reject, [](P d) { return T(d, "gun").set("1", "shotSpd", "0"); }, "column 'shotSpd' is 0"},
      {"a shot that never arrives", Reject, [](P d) { return T(d, "gun").set("3", "bulletSpeed", "0.0"); }, "'bulletSpeed' is 0"},
      {"a negative attack cycle", Reject, [](P d) { return T(d, "enemy").set("2", "atkDealy", "-1"); }, "'atkDealy' is -1"},
      {"a pet swing of no time", Reject, [](P d) { return T(d, "pet").set("1", "atkDealy", "0"); }, "'atkDealy' is 0"},
      {"two billion enemies per birth point", Reject, [](P d) { return T(d, "city").set("1", "denEnemy", "2000000000"); },
       "'denEnemy' is 2000000000"},
      {"one enemy per birth point more than a city holds", Reject, [](P d) { return T(d, "city").set("1", "denEnemy", "21"); },
       "must be 0 to 20"},
      {"a full city, 20 enemies per birth point", Accept, [](P d) { T(d, "city").set("1", "denEnemy", "20"); return std::string(); }},
      {"a million ricochets", Reject, [](P d) { return T(d, "gun").set("5", "reflect", "1000000"); }, "'reflect' is 1000000"},
      {"a hero who cannot move", Reject, [](P d) { return T(d, "hero").set("1", "speed", "0"); }, "'speed' is 0"},
      {"a pet that never hits", Reject, [](P d) { return T(d, "pet").set("1", "hit", "0"); }, "'hit' is 0"},
      // Rates and money.
      {"evasion 1000 percent", Reject, [](P d) { return T(d, "city").set("6", "evd", "1000"); }, "'evd' is 1000"},
      {"evasion above the hero's hit chance", Reject,
       [](P d) {
         // The two cells are wrong only in combination, across two tables. The error is expected
         // at the city's cell, not at the gun's.
         T(d, "gun").set("1", "hit", "30");
         T(d, "city").set("1", "evd", "30");
         return T(d, "city").at(T(d, "city").line("1"), T(d, "city").column("evd"));
       },
       "so the hero could never hit there"},
      {"the highest evasion allowed", Accept, [](P d) { T(d, "city").set("1", "evd", "50"); return std::string(); }},
      {"a negative coin reward", Reject, [](P d) { return T(d, "city").set("8", "coin", "-5"); }, "'coin' is -5"},
      {"a negative chapter bonus", Reject, [](P d) { return T(d, "city").set("5", "rewardCoin", "-100"); }, "'rewardCoin' is -100"},
      {"a negative price", Reject, [](P d) { return T(d, "gun").set("2", "price", "-1"); }, "'price' is -1"},
      {"a negative bounty", Reject, [](P d) { return T(d, "kill").set("2", "money", "-800"); }, "'money' is -800"},
      {"a negative talent bonus", Reject, [](P d) { return T(d, "talentHero").set("105", "inc", "-3"); }, "'inc' is -3"},
      {"a sixth talent", Reject, [](P d) { return T(d, "talentPet").set("101", "tid", "6"); }, "'tid' is 6"},
      {"a shot costing more than the gun's energy", Reject,
       [](P d) {
         T(d, "gun").set("1", "cost", "5000");
         return T(d, "gun").at(T(d, "gun").line("1"), T(d, "gun").column("cost"));
       },
       "could never fire"},
      // Ids and references.
      {"two cities share an id", Reject,
       [](P d) { Table t = T(d, "city"); int ln = t.line("4"); t.set("4", "id", "3"); return t.at(ln, 1); }, "duplicate id 3"},
      {"two texts share an id", Reject,
       [](P d) { Table t = T(d, "local"); int ln = t.line("1006"); t.set("1006", "id", "1005"); return t.at(ln, 1); },
       "duplicate id 1005"},
      {"a city with id 0 (skipped, so its place is empty)", Reject,
       [](P d) { T(d, "city").set("5", "id", "0"); return std::string("city.txt"); }, "no row 5 (cities"},
      {"a 45th city", Reject,
       [](P d) {
         Table t = T(d, "city");
         auto lines = linesOf(t.path);
         // Copies the last row so that everything but the id is valid. The new row is last, so the
         // line count is also its 1-based line number.
         auto cs = cells(lines.back());
         cs[0] = "45";
         lines.push_back(join(cs));
         writeLines(t.path, lines);
         return t.at(int(lines.size()), 1);
       },
       "beyond the last city 44"},
      {"an unknown enemy in a city list", Reject, [](P d) { return T(d, "city").set("3", "p1", "99,0,0"); }, "Invalid enemy id 99"},
      {"an unknown boss", Reject, [](P d) { return T(d, "city").set("5", "boss", "1,999,0,0"); }, "Invalid enemy id 999"},
      {"an elite model that does not exist", Reject, [](P d) { return T(d, "city").set("2", "elite", "19,0,0"); },
       "Invalid enemy id 19"},
      {"an unknown attack mode", Reject, [](P d) { return T(d, "city").set("2", "p2", "1,4,0"); }, "Invalid atkMode 4"},
      {"an unknown poison", Reject, [](P d) { return T(d, "city").set("2", "p2", "1,0,3"); }, "Invalid atkP   3"},
      {"letters in an enemy list", Reject, [](P d) { return T(d, "city").set("4", "p1", "1,x,0"); }, "'x' is not a whole number"},
      {"a city whose scene does not exist", Reject, [](P d) { return T(d, "city").set("2", "scene", "nowhere"); },
       "scene 'nowhere' does not exist"},
      {"a city scene outside the scenes folder", Reject, [](P d) { return T(d, "city").set("2", "scene", "../scenes/city02"); },
       "is not a scene name"},
      {"a gun model without a template", Reject, [](P d) { return T(d, "gun").set("3", "modelID", "77"); },
       "Prefabs/Gun/77"},
      {"an enemy model without a template", Reject,
       [](P d) {
         T(d, "enemy").set("6", "model", "66");
         // The damage is in the enemy table, but the error is expected where a city's list uses
         // that enemy. The bounty case below, which changes the model of enemy 101, works the same
         // way with the kill table.
         return T(d, "city").at(T(d, "city").line("3"), T(d, "city").column("p1"));
       },
       "Prefabs/Monster/66"},
      {"a bounty on an enemy that does not exist", Reject, [](P d) { return T(d, "kill").set("1", "mid", "5000"); },
       "enemy 5000 is not in the enemy table"},
      {"a bounty on an enemy its chapter never shows", Reject, [](P d) { return T(d, "kill").set("1", "mid", "7"); },
       "can never be collected"},
      {"a bounty target without a boss look", Reject,
       [](P d) {
         T(d, "enemy").set("101", "model", "5");
         return T(d, "kill").at(T(d, "kill").line("1"), T(d, "kill").column("mid"));
       },
       "Prefabs/Monster/boss/5"},
      {"a gap in the bounty ids", Reject, [](P d) { T(d, "kill").set("3", "id", "30"); return std::string("kill.txt"); },
       "no row 3 (bounty ids"},
      {"a gap in the talent ranks", Reject, [](P d) { T(d, "talentHero").drop("207"); return std::string("talentHero.txt"); },
       "no row for talent 2 at rank 6"},
      {"no hero stage 5", Reject, [](P d) { T(d, "hero").drop("5"); return std::string("hero.txt"); }, "no row 5 (hero stages"},
      {"no enemy row 3, which the elites fight with", Reject,
       [](P d) {
         T(d, "enemy").drop("3");
         // Pins the file alone, so an error at any line of the city table fits.
         return std::string("city.txt");
       },
       ""},
      {"no text row 1 (the language chooser)", Reject, [](P d) { T(d, "local").drop("1"); return std::string("local.txt"); },
       "no row 1 (it holds"},
      {"a text the game shows is gone", Accept, [](P d) { T(d, "local").drop("1005"); return std::string(); }},
      {"enemies without hit points in a city", Reject, [](P d) { return noColumn(T(d, "city").set("1", "bossLife", "0.01")); },
       "could never be killed"},
      // Cut files.
      {"the city table cut in half", Reject, [](P d) { T(d, "city").keep(25); return std::string("city.txt"); }, "no row 23 (cities"},
      {"the local table cut inside a row", Reject,
       [](P d) {
         std::string s = readFile(d / "local.txt");
         // The match begins at the line break and is 6 bytes long, so adding 12 keeps 6 bytes of
         // the second cell. The file then ends in a row of two cells.
         size_t cut = s.find("\n1005\t") + 12;  // the row, its id and its zh text
         writeFile(d / "local.txt", s.substr(0, cut));
         // The line of row 1005 is written out here, unlike in most cases, so it must be adjusted
         // when rows are added or removed above that row.
         return std::string("local.txt:19");
       },
       "row has 2 columns"},
  };
}

// --- the test ------------------------------------------------------------------------------

/// The first "error: " line of --check-data, without the prefix.
std::string firstCheckError(const std::string& out) {
  // The prefix is 7 characters: in "error: abc" with a break at 10, the text starts at 7 and is 10
  // - 0 - 7 = 3 long. If no line break follows, the length becomes huge and substr stops at the
  // end of the text.
  size_t at = out.find("error: ");
  if (at == std::string::npos) return "";
  size_t end = out.find('\n', at);
  return out.substr(at + 7, end - at - 7);
}
/// The message of the boot's "cannot go on: " line.
std::string bootError(const std::string& err) {
  const std::string key = "cannot go on: ";
  size_t at = err.find(key);
  if (at == std::string::npos) return "";
  size_t end = err.find('\n', at);
  return err.substr(at + key.size(), end - at - key.size());
}

TEST(DamagedTables, CheckDataAndTheBootAgreeOnEveryDamage) {
  eng::Resources::useDefaultRoots();
  const fs::path assets = eng::Resources::assetRoot(), built = eng::Resources::builtRoot();
  const std::vector<Case> all = cases();
  // Guards against a list that shrinks unnoticed; a fatal check, because the rest would prove
  // little.
  ASSERT_GE(all.size(), 60u);
  const bool root = geteuid() == 0;

  // Owns all that belongs to one case. The children are held by pointer, so their addresses stay
  // the same while the vector grows and moves its elements.
  struct Run {
    std::unique_ptr<TempDir> dir;
    std::string where;
    std::unique_ptr<Child> check, boot;
  };
  std::vector<Run> runs;
  for (const Case& c : all) {
    Run r;
    r.dir = std::make_unique<TempDir>();
    const fs::path top = r.dir->path();
    // The asset root of this case: the shipped assets, but a copy of the tables.
    fs::create_directories(top / "assets" / "data");
    // Links are enough for assets that no damage touches. The tables need real copies, because the
    // damages write in place and would change the shipped files through a link.
    for (const auto& e : fs::directory_iterator(assets))
      if (e.path().filename() != "data") fs::create_symlink(e.path(), top / "assets" / e.path().filename());
    for (const auto& e : fs::directory_iterator(assets / "data")) fs::copy(e.path(), top / "assets" / "data" / e.path().filename());
    fs::create_directories(top / "profile");
    fs::create_directories(top / "check");
    fs::create_directories(top / "boot");
    // Must come before the damage, or it would give back the rights that the damage takes away.
    // The log directories are left out, as their files are opened before the user changes.
    if (c.unreadable) {  // the children may run as nobody: all but the damage readable, the profile writable
      const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec;
      // The top directory is included because a path can be followed only if each directory on it
      // may be searched.
      for (const fs::path& p : {top, top / "assets", top / "assets" / "data"}) fs::permissions(p, open);
      for (const auto& e : fs::directory_iterator(top / "assets" / "data"))
        fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
      fs::permissions(top / "profile", fs::perms::all);
    }
    // Runs in this process, before either child exists, so both children see the same finished
    // damage.
    r.where = c.damage(top / "assets" / "data");
    // The dummy SDL drivers let both runs go without a screen or a sound device.
    std::vector<std::string> env = {"FC_ASSETS=" + (top / "assets").string(), "FC_BUILT_ASSETS=" + built.string(),
                                    "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
    r.check = std::make_unique<Child>(
        std::vector<std::string>{FC_GAME_BINARY, "--check-data", (top / "assets" / "data").string()}, env, top / "check",
        c.unreadable);
    // The tables reach this run through FC_ASSETS; its --data-dir is the profile folder, not the
    // table folder. The seed is fixed so that a failure can be repeated.
    r.boot = std::make_unique<Child>(
        std::vector<std::string>{FC_GAME_BINARY, "--headless", "--quiet", "--seed", "7", "--no-analytics", "--debug-screen",
                                 "fight", "--frames", std::to_string(kBootFrames), "--data-dir", (top / "profile").string()},
        env, top / "boot", c.unreadable);
    runs.push_back(std::move(r));
  }
  std::vector<Child*> children;
  for (Run& r : runs) {
    children.push_back(r.check.get());
    children.push_back(r.boot.get());
  }
  runAll(children);

  // The directory is restored before the file in it, since the file cannot be reached while its
  // parent is closed. This is tried for each case; the error code keeps paths that a damage
  // removed from throwing.
  for (Run& r : runs) {  // so that the temporary directories can go
    std::error_code ec;
    fs::permissions(r.dir->path() / "assets" / "data", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(r.dir->path() / "assets" / "data" / "pet.txt", fs::perms::owner_all, fs::perm_options::add, ec);
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    const Outcome& check = runs[i].check->outcome();
    const Outcome& boot = runs[i].boot->outcome();
    SCOPED_TRACE(c.what);
    // These checks apply to both verdicts: a rejection must be an orderly exit too.
    for (const Outcome* o : {&check, &boot}) {
      EXPECT_FALSE(o->timedOut) << "hung for " << kTimeoutSeconds << " s";
      EXPECT_FALSE(o->overMemory) << "grew past " << kMemoryBoundKb / 1024 << " MB";
      EXPECT_EQ(o->signal, 0) << "ended by signal " << o->signal << "\n" << o->err.substr(0, 2000);
    }
    // The game never ran in this case, so comparing its verdict would only add misleading
    // failures. Both children share the same setting, so looking at one is enough.
    if (c.unreadable && root && check.exitCode == 125) {
      ADD_FAILURE() << "could not drop to the user nobody";
      continue;
    }
    // The two runs report on different streams: the check on standard output, the boot on standard
    // error.
    const std::string checkErr = firstCheckError(check.out), bootErr = bootError(boot.err);
    if (c.verdict == Accept) {
      EXPECT_EQ(check.exitCode, 0) << check.out.substr(0, 2000);
      EXPECT_EQ(checkErr, "");
      EXPECT_EQ(boot.exitCode, 0) << boot.err.substr(0, 2000);
      // Exit code 0 alone would not show that play began; the scene in the final output does.
      EXPECT_NE(boot.out.find("HEADLESS: scene=city"), std::string::npos) << "the boot did not reach a city:\n" << boot.out;
      continue;
    }
    EXPECT_EQ(check.exitCode, 2) << check.out.substr(0, 2000) << check.err.substr(0, 2000);
    EXPECT_EQ(boot.exitCode, 2) << boot.out.substr(0, 1000) << boot.err.substr(0, 2000);
    // Compares the whole line, so a different place or wording fails even where both runs exit
    // with 2.
    EXPECT_EQ(bootErr, checkErr) << "the boot and --check-data stop on different errors";
    const std::string wanted = "assets/data/" + runs[i].where;
    // The added colon closes the last number, so an expected "city.txt:1" does not match an error
    // at "city.txt:17". A place given without line or column also fits an error that names them.
    EXPECT_EQ(checkErr.substr(0, wanted.size() + 1), wanted + ":") << checkErr;
    EXPECT_NE(checkErr.find(c.text), std::string::npos) << checkErr;
  }
}

}  // namespace
