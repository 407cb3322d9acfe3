// The console as a program meets it: each case runs the console in a child
// process on pipes or on a pseudo-terminal, then looks at what came out, how
// the child ended and in what mode it left the terminal.
#include "console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include "common/program_exit.h"
#include "tests/console/console_child.h"
#include "tests/support/every_byte.h"

namespace {

using namespace console_child;

// Shows every key byte read, as a number.
void EchoKeys() {
  ConsoleStart({.keyboard = true});
  for (;;) {
    WriteText(std::to_string(ReadKey()) + " ");
    ConsoleFlush();
  }
}

TEST(ConsoleOnAPipe, WritesTheTextAloneAndEndsNormally) {
  PipeChild child([] {
    ConsoleStart();
    SetColour(3);
    ClearScreen();
    WriteText("0\xE1" "03");
    GotoXY(10, 10);
    WriteLine();
    SetColour(15);
    WriteLine("ERROR :  File FILES.LOG not found !\a");
    WriteText("no line end");
    ExitProgram(1);
  });
  EXPECT_EQ(ReadFor(child.outputFd), "0ß03\r\nERROR :  File FILES.LOG not found !\a\r\nno line end");
  EXPECT_EQ(Wait(child.pid).exitCode, 1);
}

TEST(ConsoleOnAPipe, SigintIsCtrlBreakAtTheNextWrite) {
  PipeChild child([] {
    ConsoleStart();
    WriteLine("working");
    raise(SIGINT);
    WriteText("never shown");
  });
  EXPECT_EQ(ReadFor(child.outputFd), "working\r\n^C\r\n");
  EXPECT_EQ(Wait(child.pid).exitCode, 255);
}

TEST(ConsoleOnAPipe, SigintEndsAKeyWait) {
  PipeChild child(EchoKeys, "k", /*keepInputOpen=*/true);
  EXPECT_EQ(ReadFor(child.outputFd, "107 "), "107 ");
  kill(child.pid, SIGINT);
  EXPECT_EQ(ReadFor(child.outputFd, "\r\n"), "^C\r\n");
  EXPECT_EQ(Wait(child.pid).exitCode, 255);
}

TEST(ConsoleOnAPipe, KeysComeAsDosKeysAndTheEndOfInputEndsTheRun) {
  PipeChild child(EchoKeys, "f\x1b[A\x1b");
  EXPECT_EQ(ReadFor(child.outputFd), "102 0 72 27 ");  // no "^C" at the end
  EXPECT_EQ(Wait(child.pid).exitCode, 255);
}

TEST(ConsoleOnAPipe, CtrlCInTheInputThrowsWaitingKeysAway) {
  PipeChild child(EchoKeys, "ab\x03" "cd");
  EXPECT_EQ(ReadFor(child.outputFd), "^C\r\n");
  EXPECT_EQ(Wait(child.pid).exitCode, 255);
}

TEST(ConsoleOnAPipe, AClosedPipeDoesNotStopTheRun) {
  PipeChild child([] {
    ConsoleStart();
    usleep(100 * 1000);  // the reader is gone by now
    for (int i = 0; i < 10000; ++i) WriteLine("a line nobody reads");
    ExitProgram(7);
  });
  close(child.outputFd);
  child.outputFd = -1;
  RunResult outcome = Wait(child.pid);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitCode, 7);
}

TEST(ConsoleOnAPipe, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  PipeChild child([] {
    ConsoleStart();
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    char name[] = "/tmp/kw_fsize_XXXXXX";
    int fd = mkstemp(name);
    unlink(name);
    std::string bytes(2000, 'x');
    ssize_t first = write(fd, bytes.data(), bytes.size());  // up to the limit
    ssize_t second = write(fd, bytes.data(), bytes.size());  // past it
    WriteLine(std::to_string(first) + " " + std::to_string(second) + (errno == EFBIG ? " EFBIG" : ""));
    ExitProgram(3);
  });
  EXPECT_EQ(ReadFor(child.outputFd), "1000 -1 EFBIG\r\n");
  RunResult outcome = Wait(child.pid);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitCode, 3);
}

TEST(ConsoleOnATerminal, DrawsWithSequencesAndRestoresTheTerminalAtExit) {
  PtyChild child([] {
    ConsoleStart({.keyboard = true});
    WriteText("before ");
    ClearScreen();
    SetColour(4);
    WriteText("\xDA\x9B");
    if (ReadKey() == 27) ExitProgram(0);
    ExitProgram(9);
  }, 40);
  std::string drawn = ReadFor(child.master, "\xe2\x94\x8c\xc3\xb8");
  EXPECT_EQ(drawn, "before \x1b[1;25r\x1b[H\x1b[2J\x1b[22;31m┌ø");
  EXPECT_FALSE(child.Cooked());  // raw while the program runs
  Send(child.master, "\x1b");
  EXPECT_EQ(Wait(child.pid).exitCode, 0);
  EXPECT_EQ(ReadFor(child.master), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h");
  EXPECT_TRUE(child.Cooked());
}

TEST(ConsoleOnATerminal, SequencesAndALoneEscArriveAsSingleKeys) {
  PtyChild child(EchoKeys, 25);
  ReadFor(child.master, "", 300);
  Send(child.master, "\x1b");
  EXPECT_EQ(ReadFor(child.master, "27 "), "27 ");
  Send(child.master, "\x1b[");
  usleep(10 * 1000);
  Send(child.master, "D\x1bOP");
  EXPECT_EQ(ReadFor(child.master, "0 59 "), "0 75 0 59 ");
  Send(child.master, "\x03");  // raw mode: Ctrl-C is Ctrl-Break
  EXPECT_EQ(ReadFor(child.master, "\x1b[?25h"), "^C\r\x1b" "D\x1b[?25h");
  EXPECT_EQ(Wait(child.pid).exitCode, 255);
  EXPECT_TRUE(child.Cooked());
}

// Every byte value written under a locale whose character set is ASCII (as
// LANG=C gives): on a terminal no byte of 0x80 and above, which an 8-bit
// terminal would take for a C1 control (0x9B CSI, 0x9D OSC); through a pipe,
// and on a terminal under a UTF-8 locale, the glyphs in UTF-8 as always.
TEST(ConsoleCharset, AnEightBitLocaleGetsNoC1BytesOnATerminalOnly) {
  struct Case {
    const char* locale;
    bool terminal;
    bool utf8;  // the output is UTF-8 text
  };
  const Case cases[] = {{"C", true, false}, {"C.UTF-8", true, true}, {"C", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.terminal ? " on a terminal" : " through a pipe"));
    auto body = [locale = c.locale] {
      setenv("LC_ALL", locale, 1);
      ConsoleStart();
      ClearScreen();
      WriteText(EveryByteBut());
      WriteLine("end");
      ExitProgram(0);
    };
    std::string out;
    if (c.terminal) {
      PtyChild child(body, 25);
      out = ReadFor(child.master, "end");
      EXPECT_EQ(Wait(child.pid).exitCode, 0);
    } else {
      PipeChild child(body);
      out = ReadFor(child.outputFd);
      EXPECT_EQ(Wait(child.pid).exitCode, 0);
    }
    ASSERT_NE(out.find("end"), std::string::npos);
    size_t high = 0;
    for (char b : out) high += static_cast<unsigned char>(b) >= 0x80;
    if (c.utf8) {
      EXPECT_NE(out.find("\xc3\xb8"), std::string::npos);  // ø
      EXPECT_NE(out.find("\xe2\x95\x9d"), std::string::npos);  // ╝
    } else {
      EXPECT_EQ(high, 0u);
      EXPECT_NE(out.find("\x1b)0\x0e"), std::string::npos);  // line drawing from the DEC set in G1
    }
  }
}

// Long work that reads no keys (a report page being copied) looks for a
// typed Ctrl-C now and then; other keys typed meanwhile stay waiting.
TEST(ConsoleOnATerminal, TheBreakCheckNoticesATypedCtrlCAndLeavesOtherKeys) {
  auto work = [] {
    ConsoleStart({.keyboard = true});
    ClearScreen();
    for (int i = 0; i < 100; ++i) {
      WriteLine("copying");
      usleep(5 * 1000);
      ConsoleCheckBreak();
    }
    WriteText("key " + std::to_string(ReadKey()));
    ConsoleFlush();
    ExitProgram(0);
  };
  {
    PtyChild child(work, 25);
    ReadFor(child.master, "copying");
    Send(child.master, "a");
    EXPECT_NE(ReadFor(child.master, "key 97").find("key 97"), std::string::npos);
    EXPECT_EQ(Wait(child.pid).exitCode, 0);
  }
  {
    PtyChild child(work, 25);
    ReadFor(child.master, "copying");
    Send(child.master, "\x03");
    std::string rest = ReadFor(child.master, "^C");
    EXPECT_NE(rest.find("^C"), std::string::npos);
    EXPECT_EQ(rest.find("key"), std::string::npos);
    EXPECT_EQ(Wait(child.pid).exitCode, 255);
  }
}

TEST(ConsoleOnATerminal, SigtermRestoresTheTerminalAndEndsByTheSignal) {
  PtyChild child([] {
    ConsoleStart({.keyboard = true});
    ClearScreen();
    SetColour(14);
    WriteText("x");
    ReadKey();
  }, 30);
  ReadFor(child.master, "x");
  kill(child.pid, SIGTERM);
  EXPECT_EQ(Wait(child.pid).signal, SIGTERM);
  EXPECT_EQ(ReadFor(child.master), "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h");
  EXPECT_TRUE(child.Cooked());
}

TEST(ConsoleOnATerminal, AHungUpTerminalEndsTheRunInsteadOfSpinning) {
  PtyChild child(EchoKeys, 25);
  ReadFor(child.master, "", 300);
  close(child.master);
  child.master = -1;
  EXPECT_EQ(Wait(child.pid).exitCode, 255);
}

}  // namespace
