// KW_TALLY's web page in a real browser (headless Chromium): served from a
// small server of this test's own, the page's text holds every line of the
// text reports, a hostile name is text and no element, and the browser asks
// the server for nothing but the page.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/cp865_unicode.h"
#include "tests/support/board_lines.h"
#include "tests/support/require_tool.h"
#include "tests/support/test_support.h"

namespace {

using board_lines::Call;
using board_lines::Transfer;

// Serves one file at /page.html on a port of loopback, and notes every path
// asked for.
class PageServer {
 public:
  // The address keeps port 0, so the kernel picks a free port and getsockname reads it back. If a
  // call fails, port_ stays 0 and no thread starts, so callers check port() before loading
  // anything.
  explicit PageServer(std::string page) : page_(std::move(page)) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(socket_, 8) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, when port_ is set and the members declared after thread_, the mutex and the
    // list, already exist for Serve to use.
    thread_ = std::thread([this] { Serve(); });
  }
  // The join comes before the close, so Serve never polls a closed descriptor. After a failed
  // setup there is no thread to join.
  ~PageServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) close(socket_);
  }
  int port() const { return port_; }
  // Returns a copy taken under the lock, because the server thread may still be appending.
  std::vector<std::string> asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p = {socket_, POLLIN, 0};
      // The 50 ms timeout bounds how long the destructor waits for the loop to notice stop_. A
      // timeout and an error both go back to that test.
      if (poll(&p, 1, 50) <= 0) continue;
      int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      char buffer[4096];
      // A request may arrive in pieces, so reading goes on until the blank line that ends the
      // headers, or until the client closes.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      if (request.empty()) {  // a connection made ahead of need, that asked for nothing
        close(client);
        continue;
      }
      std::string path = request.substr(0, request.find("\r\n"));
      size_t space = path.find(' ');
      // For "GET /page.html HTTP/1.1" the spaces are at 3 and 14, so 14 - 3 - 1 = 10 characters
      // from 4 on are the path. Without a second space, substr takes the rest of the line.
      path = space == std::string::npos ? path : path.substr(space + 1, path.find(' ', space + 1) - space - 1);
      {
        // Noted before the answer is sent, so a client that has its answer is already in the list.
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.push_back(path);
      }
      std::string body = path == "/page.html" ? page_ : "not here";
      std::string response = std::string(path == "/page.html" ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 Not Found") +
                             "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      ssize_t ignored = write(client, response.data(), response.size());
      (void)ignored;
      close(client);
    }
  }

  std::string page_;
  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> asked_;
};

// KW_CHROMIUM wins and is returned untested; otherwise the first name the shell can find. Empty
// means no browser, which SetUp checks for.
std::string Chromium() {
  if (const char* set = std::getenv("KW_CHROMIUM")) return set;
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0) return name;
  }
  return {};
}

// The page as the browser made it (its DOM), loaded from the server.
std::string LoadedDom(const std::string& browser, int port, const TempDir& profile) {
  // A profile directory of its own keeps the run apart from a user's browser. Chromium refuses to
  // run as root with its sandbox on, hence the switch for uid 0.
  std::string command = browser +
                        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --user-data-dir='" +
                        profile.path() + "'" + (geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom http://127.0.0.1:" +
                        std::to_string(port) + "/page.html 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string dom;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, n);
  // Waits for the command to end, so the tests read asked() after the browser's run.
  pclose(pipe);
  return dom;
}

// The text of the element of that id, as the browser holds it (its
// entities turned back into characters).
std::string TextOf(const std::string& dom, const std::string& id) {
  size_t start = dom.find("<pre id=\"" + id + "\">");
  // A marker instead of an empty string, so a missing element cannot equal an empty report.
  if (start == std::string::npos) return "<no " + id + ">";
  start = dom.find('>', start) + 1;
  std::string text = dom.substr(start, dom.find("</pre>", start) - start);
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    bool entity = text[i] == '&';
    // Each skip is one less than the entity's length, as the loop's ++i takes the last character.
    // A single pass decodes once only: "&amp;lt;" gives "&lt;", not "<".
    if (entity && text.compare(i, 4, "&lt;") == 0) { plain += '<'; i += 3; continue; }
    if (entity && text.compare(i, 4, "&gt;") == 0) { plain += '>'; i += 3; continue; }
    if (entity && text.compare(i, 5, "&amp;") == 0) { plain += '&'; i += 4; continue; }
    if (entity && text.compare(i, 6, "&quot;") == 0) { plain += '"'; i += 5; continue; }
    plain += text[i];
  }
  return plain;
}

// The report's lines as UTF-8, each ended by LF, as the page holds them.
std::string ReportText(const std::string& crlf) {
  std::string text;
  std::istringstream in(crlf);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += Cp865ToUtf8(line) + "\n";
  }
  return text;
}

class WebPage : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = Chromium();
    KW_REQUIRE_TOOL(!browser_.empty(), "chromium");
  }
  std::string browser_;
};

TEST_F(WebPage, ThePagesTextIsTheReportsAndItFetchesNothing) {
  TempDir dir;
  std::string log;
  for (int i = 0; i < 60; ++i) {
    // 4 and 3 share no factor, so each of the three names both uploads and downloads: of the 15
    // uploads, 5 fall to each. The third name has bytes above ASCII, to exercise the code page
    // conversion.
    log += Transfer(i % 4 == 0 ? 'U' : 'D', "F" + std::to_string(i % 9) + ".ZIP",
                    i % 3 == 0 ? "<script>alert(1)</script>" : i % 3 == 1 ? "Tom & Jerry" : "BJ\x9BRN \x86SEN");
  }
  WriteFile(dir.File("FILES.LOG"), log);
  WriteFile(dir.File("ACTIVITY.LOG"), Call("<script>alert(1)</script>") + Call("Tom & Jerry") + Call("BJ\x9BRN \x86SEN"));
  RunResult run = RunProgram(KW_TALLY_PATH, {"--callers", "--html=PAGE.HTML", "--since=920101"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  PageServer server(ReadFile(dir.File("PAGE.HTML")));
  ASSERT_NE(server.port(), 0);
  TempDir profile;
  std::string dom = LoadedDom(browser_, server.port(), profile);
  // Stops here when the browser failed or got the 404 body, before the comparisons below.
  ASSERT_NE(dom.find("KelpWood BBS Information utility"), std::string::npos) << dom;
  struct Shown {
    const char* id;
    const char* report;
  } shown[] = {{"uploaders", "KW_UP10.TXT"}, {"downloaders", "KW_DN10.TXT"}, {"callers", "KW_CALL10.TXT"},
               {"files", "KW_DNFIL.TXT"}};
  for (const Shown& s : shown) {
    EXPECT_EQ(TextOf(dom, s.id), ReportText(ReadFile(dir.File(s.report)))) << s.id;
  }
  EXPECT_NE(TextOf(dom, "uploaders").find("<SCRIPT>ALERT(1)</SCRIPT>"), std::string::npos) << "the name as text";
  EXPECT_NE(TextOf(dom, "uploaders").find("TOM & JERRY"), std::string::npos);
  // Searched in the raw DOM, where a name held as text has its "<" as an entity, so a match could
  // only be a real tag.
  EXPECT_EQ(dom.find("<script"), std::string::npos) << "no element of the name's";
  EXPECT_EQ(dom.find("<SCRIPT"), std::string::npos);
  EXPECT_NE(TextOf(dom, "files").find("Period: 01/01/92 - 14/03/92"), std::string::npos);
  // Compares the whole list, so a second request for the page would fail too.
  EXPECT_EQ(server.asked(), std::vector<std::string>{"/page.html"}) << "nothing but the page was fetched";
}

// The server does see what a page asks for: the check above would catch a
// page that fetched anything.
TEST_F(WebPage, AFetchingPageIsSeenByTheServer) {
  PageServer server("<!DOCTYPE html><html><body><img src=\"/picture.png\"></body></html>");
  ASSERT_NE(server.port(), 0);
  TempDir profile;
  // Run only for the requests it causes; the DOM is dropped.
  LoadedDom(browser_, server.port(), profile);
  std::vector<std::string> asked = server.asked();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/picture.png"), asked.end());
}

}  // namespace
