// Shared pieces of the tests that run the built program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixtures/target_builder.h"
#ifdef TAMIRO_DARWIN_STANDIN
#include "standin_calls.h"
#endif
#include "support/expected.h"
#include "support/sandbox.h"

// True when the program under test uses Linux's own facilities; the
// portable build (TAMIRO_LINUX_EXTENSIONS off) takes the plain POSIX paths,
// and a test of a Linux facility skips there, saying which.
#ifdef TAMIRO_LINUX_EXTENSIONS
inline constexpr bool linux_extensions = true;
#else
inline constexpr bool linux_extensions = false;
#endif
// True when the program under test is the Darwin branch of the portable
// host, run against the stand-in of Darwin's calls (tests/darwin_standin).
#ifdef TAMIRO_DARWIN_STANDIN
inline constexpr bool darwin_standin = true;
#else
inline constexpr bool darwin_standin = false;
#endif
// True where the program keeps extended attributes: Linux's, or Darwin's
// through the stand-in, which keeps them in Linux attributes of its own.
inline constexpr bool keeps_attributes = linux_extensions || darwin_standin;

// The name under which a row gives a file an attribute of the user's: on
// Linux one of the user namespace, under the stand-in one of Spotlight's.
inline std::string user_attribute(const std::string& name) {
#ifdef TAMIRO_DARWIN_STANDIN
  return std::string(standin_attribute_prefix) + "com.apple.metadata:" + name;
#else
  return "user." + name;
#endif
}

#define SKIP_WITHOUT_ATTRIBUTE_CALLS(why)                                                      \
  do {                                                                                         \
    if (!keeps_attributes) GTEST_SKIP() << "the portable build without Darwin's calls " why; \
  } while (false)

// True when the program under test has no attribute calls (the portable
// host without Darwin's), so that it rewrites what may carry them in place.
#ifdef TAMIRO_NO_ATTRIBUTE_CALLS
inline constexpr bool no_attribute_calls = true;
#else
inline constexpr bool no_attribute_calls = false;
#endif
#define SKIP_IN_THE_PORTABLE_BUILD(why)                                                              \
  do {                                                                                               \
    if (!linux_extensions) {                                                                         \
      GTEST_SKIP() << (darwin_standin ? "the portable build's Darwin branch " : "the portable build ") \
                   << why;                                                                           \
    }                                                                                                \
  } while (false)

// Ten slots, three plain definitions and a nickname of the user's own, so no
// start-up question comes.
inline TargetSpec small_spec() {
  TargetSpec spec;
  spec.capacity = 10;
  spec.nickname = "TARO";
  spec.definitions = {{"AAA", "A.TXT"}, {"BBB", "B.TXT"}, {"CCC", "C.TXT"}};
  return spec;
}

// The small target, changed as a case says.
inline Bytes built(void (*change)(TargetSpec&)) {
  TargetSpec spec = small_spec();
  change(spec);
  return build_target(spec).bytes;
}

// Which build a row of a table shared by both hosts runs: the Linux one, or
// tamiro.exe under Wine, whose output streams end each line in CR LF.
enum class Build { linux_build, windows_under_wine };

inline void PrintTo(Build build, std::ostream* os) { *os << (build == Build::linux_build ? "linux" : "windows"); }
inline std::string build_name(const testing::TestParamInfo<Build>& info) {
  return info.param == Build::linux_build ? "linux" : "windows";
}

inline RunOptions options_for(Build build) { return build == Build::linux_build ? RunOptions{} : under_wine(); }

inline std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A stream's text as the build writes it.
inline std::string as_written(Build build, const std::string& text) {
  return build == Build::linux_build ? text : with_crlf(text);
}

// For a fixture of a table shared by both hosts: skips the Windows rows where
// there is no tamiro.exe or no Wine.
#define SKIP_WITHOUT_BUILD(build)                                                \
  if ((build) == Build::windows_under_wine && !wine_available())                 \
  GTEST_SKIP() << "another host: the Windows build under Wine (the wine-programs preset, scripts/windows-test.sh)"

// What a clean run of `input` leaves in a kx.exe of these bytes.
inline Bytes saved_bytes(const Bytes& target, const std::string& input) {
  Sandbox sandbox;
  sandbox.write_target(target);
  RunResult result = sandbox.run(input);
  EXPECT_EQ(result.status, 0) << result.err;
  return sandbox.target();
}

// A dumped list text with its nickname line replaced.
inline std::string with_nickname(const std::string& dump, const std::string& nickname) {
  std::size_t line = dump.find("nickname\t");
  EXPECT_NE(line, std::string::npos) << dump;
  if (line == std::string::npos) return dump;
  return dump.substr(0, line) + "nickname\t" + nickname + "\n" + dump.substr(dump.find('\n', line) + 1);
}

// What a run prints when its input ends at the prompt.
inline std::string ends_at_prompt() { return expect::prompt + expect::input_error; }

// The error stream after the banner; fails the test when the banner is missing.
inline std::string after_banner(const RunResult& result) {
  const std::string& banner = expect::banner;
  EXPECT_EQ(result.err.substr(0, banner.size()), banner) << "no banner";
  return result.err.size() < banner.size() ? std::string() : result.err.substr(banner.size());
}

// One slot line as the listing and the delete dialogue show it.
inline std::string slot_line(int number, const std::string& conference, const std::string& file) {
  char head[16];
  std::snprintf(head, sizeof head, "%3d:\t", number);
  std::string line = head + conference;
  if (conference.size() < 30) line.append(30 - conference.size(), ' ');
  line += " :" + file;
  if (file.size() < 12) line.append(12 - file.size(), ' ');
  return line + "\n";
}
