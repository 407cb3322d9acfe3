// A free virtual console of the Linux machine (TERM=linux), taken by a test
// as root: a program run on it as its controlling terminal, keys typed into
// it (TIOCSTI), and its screen read back cell by cell through the vcsa
// device, as the console itself holds it (the glyph's place in the console's
// font, the colour). tty1, where a login may run, is never taken; the
// console is reset and left with no process on it when the object goes.
#ifndef KW_TESTS_CONSOLE_VIRTUAL_CONSOLE_H_
#define KW_TESTS_CONSOLE_VIRTUAL_CONSOLE_H_

#include <fcntl.h>
#include <linux/vt.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

struct ConsoleCell {
  unsigned char glyph = 0;  // the place in the console's font: 0xDA for ┌, 'l' for the letter
  int colour = 0;           // the foreground, 0-15
};

// The console's cells as read at one moment.
class ConsoleScreen {
 public:
  ConsoleScreen() = default;
  ConsoleScreen(int columns, int rows, std::vector<ConsoleCell> cells)
      : columns_(columns), rows_(rows), cells_(std::move(cells)) {}
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // From (1,1).
  const ConsoleCell& At(int column, int row) const { return cells_[(row - 1) * columns_ + column - 1]; }
  // The glyphs of the cells as bytes.
  std::string Text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length && column + i <= columns_; ++i) text += static_cast<char>(At(column + i, row).glyph);
    return text;
  }
  bool Contains(const std::string& text) const {
    for (int row = 1; row <= rows_; ++row) {
      if (Text(1, row, columns_).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The row that holds the text, 0 for none.
  int RowOf(const std::string& text) const {
    for (int row = 1; row <= rows_; ++row) {
      if (Text(1, row, columns_).find(text) != std::string::npos) return row;
    }
    return 0;
  }
  std::string Dump() const {
    std::string dump;
    for (int row = 1; row <= rows_; ++row) {
      std::string line = Text(1, row, columns_);
      for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '#';
      }
      dump += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return dump;
  }

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<ConsoleCell> cells_;
};

class VirtualConsole {
 public:
  VirtualConsole() = default;
  VirtualConsole(const VirtualConsole&) = delete;
  VirtualConsole& operator=(const VirtualConsole&) = delete;
  ~VirtualConsole() { Release(); }

  // Takes the first console that no process holds open, and that no other
  // test holds (a lock on its device), with its screen device; false with
  // the reason in why() when the machine has none, or it is not root.
  bool Take() {
    if (geteuid() != 0) return Refuse("the tests do not run as root");
    int control = open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (control < 0) return Refuse("no /dev/tty0 (the machine has no virtual consoles)");
    for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
      int free = 0;
      if (ioctl(control, VT_OPENQRY, &free) != 0 || free < 2) break;
      std::string name = "/dev/tty" + std::to_string(free);
      int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        number_ = free;
      } else if (fd >= 0) {
        close(fd);  // another test's: it is held open now, so the next query skips it
      }
    }
    close(control);
    if (fd_ < 0) return Refuse("no free virtual console (tty2 and up)");
    if (tcgetattr(fd_, &savedMode_) != 0) return Refuse("tty" + std::to_string(number_) + " has no terminal mode");
    haveMode_ = true;
    // Keys are typed through TIOCSTI, which the kernel may refuse; the probe
    // typed here is thrown away by the reset.
    char probe = 0;
    if (ioctl(fd_, TIOCSTI, &probe) != 0) return Refuse("TIOCSTI is refused on the console");
    return MakeScreenDevice() && Reset();
  }

  const std::string& why() const { return why_; }
  int number() const { return number_; }

  // Runs the program on the console as its controlling terminal, in the
  // directory, with the test's environment less TERM, LANG, LANGUAGE and
  // LC_*, and with TERM=linux and the given "NAME=value" settings added.
  bool Run(const std::vector<std::string>& command, const std::string& directory,
           const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry = *e;
      if (entry.rfind("TERM=", 0) == 0 || entry.rfind("LANG=", 0) == 0 || entry.rfind("LANGUAGE=", 0) == 0 ||
          entry.rfind("LC_", 0) == 0) {
        continue;
      }
      environment.push_back(entry);
    }
    environment.push_back("TERM=linux");
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::string device = "/dev/tty" + std::to_string(number_);
    EndProgram();
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // A test that is killed (a timeout, a closed pipe) leaves no program
      // on the console.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
      setsid();
      int fd = open(device.c_str(), O_RDWR);
      if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0 || chdir(directory.c_str()) != 0) _exit(126);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) close(fd);
      std::vector<char*> argv;
      for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid_ > 0;
  }

  // Types the bytes on the console's keyboard, as its line discipline gets
  // them; false (and why()) when the kernel refuses.
  bool Type(const std::string& keys) {
    for (char c : keys) {
      if (ioctl(fd_, TIOCSTI, &c) != 0) return Refuse("TIOCSTI is refused on the console");
    }
    return true;
  }

  // Writes the bytes to the console as a program would.
  void Write(const std::string& bytes) {
    ssize_t ignored = write(fd_, bytes.data(), bytes.size());
    (void)ignored;
  }

  ConsoleScreen Screen() const {
    std::vector<unsigned char> bytes(4 + 2 * 256 * 256);
    int fd = open(screenDevice_.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t got = fd >= 0 ? pread(fd, bytes.data(), bytes.size(), 0) : -1;
    if (fd >= 0) close(fd);
    if (got < 4) return {};
    int rows = bytes[0];
    int columns = bytes[1];
    if (got < 4 + 2 * rows * columns) return {};
    std::vector<ConsoleCell> cells(static_cast<size_t>(rows * columns));
    for (size_t i = 0; i < cells.size(); ++i) {
      cells[i].glyph = bytes[4 + 2 * i];
      cells[i].colour = bytes[5 + 2 * i] & 0x0F;
    }
    return ConsoleScreen(columns, rows, std::move(cells));
  }

  // Waits at most 5 s for a screen that satisfies the test; the last screen
  // read is kept for the failure message.
  bool WaitFor(const std::function<bool(const ConsoleScreen&)>& test) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      last_ = Screen();
      if (last_.rows() > 0 && test(last_)) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&](const ConsoleScreen& s) { return s.Contains(text); });
  }
  const ConsoleScreen& last() const { return last_; }

  // The program's exit code once it has ended (within 5 s); -1 when it did
  // not end normally, and then it is ended.
  int WaitForExit() {
    if (pid_ <= 0) return -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        Reopen();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    Reopen();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool Refuse(const std::string& why) {
    why_ = why;
    return false;
  }

  // The console's screen device, made in a folder of the test's own from
  // the numbers the kernel gives it once the console exists.
  bool MakeScreenDevice() {
    std::string numbers = ReadFile("/sys/class/vc/vcsa" + std::to_string(number_) + "/dev");
    unsigned major = 0;
    unsigned minor = 0;
    if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2) return Refuse("the vcs driver is missing");
    screenDevice_ = folder_.File("vcsa" + std::to_string(number_));
    if (mknod(screenDevice_.c_str(), S_IFCHR | 0600, makedev(major, minor)) != 0) {
      return Refuse("no device node can be made in " + folder_.path());
    }
    if (Screen().rows() == 0) return Refuse("the console's screen cannot be read back");
    return true;
  }

  // A session leader that ends hangs up its controlling console, every open
  // file of it included: the test's own is opened again.
  bool Reopen() {
    std::string name = "/dev/tty" + std::to_string(number_);
    int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Refuse("tty" + std::to_string(number_) + " cannot be opened again");
    close(fd_);
    fd_ = fd;
    flock(fd_, LOCK_EX | LOCK_NB);
    return true;
  }

  bool Reset() {
    Write("\x1b" "c");
    tcsetattr(fd_, TCSANOW, &savedMode_);
    tcflush(fd_, TCIFLUSH);
    return true;
  }

  void EndProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    Reopen();
  }

  void Release() {
    if (fd_ < 0) return;
    EndProgram();
    if (haveMode_) Reset();
    close(fd_);
    fd_ = -1;
  }

  TempDir folder_;
  std::string screenDevice_;
  std::string why_;
  int fd_ = -1;
  int number_ = 0;
  struct termios savedMode_ = {};
  bool haveMode_ = false;
  pid_t pid_ = -1;
  ConsoleScreen last_;
};

#endif  // KW_TESTS_CONSOLE_VIRTUAL_CONSOLE_H_
