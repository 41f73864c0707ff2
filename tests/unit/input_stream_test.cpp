/*
 * Feeds in-memory bytes to an InputStream and checks the lines and single bytes it hands out. The
 * table tests go through lines_of, which reads with a limit of 80 until the stream reports its
 * end, while the key tests mix read_line and next_byte on one stream. Both calls take from the
 * same position, so their order decides what each one gets.
 */
#include "console/input_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/memory_source.h"

namespace {

// Every line read_line gives until the end, "<end>" marking the empty result.
std::vector<std::string> lines_of(const std::string& input, std::size_t piece = 4096, bool fail = false) {
  MemorySource source(input, piece, fail);
  InputStream stream(source);
  std::vector<std::string> lines;
  // The bound keeps a stream that never reports its end from hanging the test: the list then lacks
  // its closing "<end>" and the comparison fails.
  for (int guard = 0; guard < 100; ++guard) {
    std::optional<std::string> line = stream.read_line(80);
    lines.push_back(line ? *line : "<end>");
    if (!line) break;
  }
  return lines;
}

using Lines = std::vector<std::string>;

// The expected lines include the closing "<end>", so a case also checks that nothing follows. The
// input is a std::string because one case holds a NUL byte.
struct LineCase {
  const char* name;
  std::string input;
  Lines lines;
};

class ReadLine : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, SplitsTheInputAsATextStream) {
  // Small pieces split a CR LF pair across reads: "a\r\r\n" in threes arrives as "a\r\r" and then
  // "\n", and only the last CR may go.
  for (std::size_t piece : {1, 3, 4096}) {  // the same lines however the bytes arrive
    EXPECT_EQ(lines_of(GetParam().input, piece), GetParam().lines) << "pieces of " << piece;
  }
}

// Longer than the limit of 80: the first 80 bytes are returned, and the other 120 must not turn up
// as a further line.
const std::string long_text(200, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLine,
    testing::Values(
        LineCase{"empty", "", {"<end>"}},
        LineCase{"one_line", "abc\n", {"abc", "<end>"}},
        LineCase{"last_line_without_newline", "abc\ndef", {"abc", "def", "<end>"}},
        LineCase{"empty_lines", "\n\n", {"", "", "<end>"}},
        LineCase{"crlf", "abc\r\ndef\r\n", {"abc", "def", "<end>"}},
        LineCase{"lone_cr_stays", "a\rb\n", {"a\rb", "<end>"}},
        LineCase{"cr_cr_lf_keeps_one", "a\r\r\n", {"a\r", "<end>"}},
        LineCase{"cr_at_the_end_stays", "a\r", {"a\r", "<end>"}},
        LineCase{"ctrl_z_ends", "abc\x1a" "def\n", {"abc", "<end>"}},
        LineCase{"ctrl_z_first", "\x1a" "abc\n", {"<end>"}},
        LineCase{"ctrl_z_after_newline", "abc\n\x1a", {"abc", "<end>"}},
        LineCase{"nul_bytes_are_kept", std::string("a\0b\n", 4), {std::string("a\0b", 3), "<end>"}},
        LineCase{"line_of_80_is_whole", std::string(80, 'y') + "\nz\n", {std::string(80, 'y'), "z", "<end>"}},
        LineCase{"long_line_is_cut_and_its_rest_dropped", long_text + "\nnext\n",
                 {std::string(80, 'x'), "next", "<end>"}},
        LineCase{"long_line_with_crlf", std::string(80, 'y') + "\r\n", {std::string(80, 'y'), "<end>"}},
        LineCase{"long_line_at_the_end", long_text, {std::string(80, 'x'), "<end>"}},
        LineCase{"megabyte_without_newline", std::string(1 << 20, 'm'), {std::string(80, 'm'), "<end>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the error, "def" would come back as a last line, as in last_line_without_newline; after
// a failed read the partial line is withheld.
TEST(ReadLineErrors, ErrorPartWayThroughALineGivesNoLine) {
  EXPECT_EQ(lines_of("abc\ndef", 2, true), (Lines{"abc", "<end>"}));
  EXPECT_EQ(lines_of("", 2, true), (Lines{"<end>"}));
}

TEST(InputStreamKeys, KeysAndLinesShareOneStreamInOrder) {
  // In pieces of two, the newline after "i3" arrives together with 'Y', so read_line has to leave
  // that byte for next_byte.
  MemorySource source("i3\nYname\nN", 2);
  InputStream stream(source);
  EXPECT_EQ(stream.read_line(80), "i3");
  EXPECT_EQ(stream.next_byte(), 'Y');
  EXPECT_EQ(stream.read_line(80), "name");
  EXPECT_EQ(stream.next_byte(), 'N');
  EXPECT_EQ(stream.next_byte(), InputStream::end_of_input);
  EXPECT_EQ(stream.read_line(80), std::nullopt);
}

TEST(InputStreamKeys, EndOfInputStaysEnded) {
  MemorySource source("a\x1aY\n");
  InputStream stream(source);
  EXPECT_EQ(stream.next_byte(), 'a');
  EXPECT_EQ(stream.next_byte(), InputStream::end_of_input);
  EXPECT_EQ(stream.next_byte(), InputStream::end_of_input);
  EXPECT_EQ(stream.read_line(80), std::nullopt);
  // Counted once the end has been seen, so one more call must leave the number as it is.
  int reads = source.reads;
  stream.next_byte();
  EXPECT_EQ(source.reads, reads) << "no read after the end";
}

}  // namespace
