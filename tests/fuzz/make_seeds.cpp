// Writes seed inputs for the fuzzers: images from the target builder,
// scripts that walk through every command, and list texts dumped from those
// images in both encodings, and Shift_JIS texts with the codes a character
// has twice, the user-defined area and bytes that are no character.
// Usage: make-fuzz-seeds IMAGE_DIR SCRIPT_DIR LIST_TEXT_DIR SHIFT_JIS_DIR
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/target_builder.h"
#include "console/shift_jis_transcoders.h"
#include "list_text/dump.h"

namespace {
// Binary mode keeps CR, LF and high bytes as given. The folder must already exist, since fopen
// makes none; an existing file is replaced.
bool write(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first in the condition so that it happens even after a short write, and buffered
  // bytes that fail to reach the disk at close count as a failure too.
  return std::fclose(file) == 0 && ok;
}

std::string image(TargetSpec spec) {
  BuiltTarget target = build_target(spec);
  return std::string(target.bytes.begin(), target.bytes.end());
}
}  // namespace

int main(int argc, char** argv) {
  // Four folders and the program's own name make five; status 2 keeps wrong usage apart from a
  // failed write, which ends in 1.
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s IMAGE_DIR SCRIPT_DIR LIST_TEXT_DIR SHIFT_JIS_DIR\n", argv[0]);
    return 2;
  }
  std::vector<std::pair<std::string, TargetSpec>> images;
  images.emplace_back("sample", sample_spec());
  TargetSpec small;
  small.leading_bytes = 64;
  small.capacity = 2;
  small.trailing_bytes = 0;
  small.definitions = {{"A", "B"}};
  images.emplace_back("small-marker-at-end", small);
  // A copy of small, so it keeps the 64 leading and 0 trailing bytes; the definition has to go
  // because no slot is left for it.
  TargetSpec empty = small;
  empty.capacity = 0;
  empty.definitions.clear();
  images.emplace_back("capacity-0", empty);
  // Two definitions for the capacity of 2 taken over from small.
  TargetSpec full = small;
  full.definitions = {{"A", "B"}, {"C", "D"}};
  images.emplace_back("full", full);
  // The count says 2 while the one definition copied from small is all that is listed.
  TargetSpec damaged = small;
  damaged.slot_filler = 'Z';
  damaged.count = 2;
  images.emplace_back("fields-without-nul", damaged);
  bool ok = true;
  // &= still calls write after an earlier failure, so one bad path does not keep the other seeds
  // from being made.
  for (const auto& [name, spec] : images) ok &= write(std::string(argv[1]) + "/" + name, image(spec));
  const char* scripts[][2] = {
      {"help-quit", "?\nq\nY"},
      {"list", "TARO\nYl\nl2\nl-1\n"},
      {"insert", "\ni0\nNAME\nFILE\nYi3\n\n\nNe\nY"},
      {"delete", "\nd0\nYd9\nq\nn"},
      {"overwrite", "\no1\nX\nY\nYe\nN"},
      {"nickname", "ABCDEFGHI\nABC\nYn\n\n"},
      {"long-line", "\nl0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890\n"},
      {"crlf-ctrl-z", "\r\n?\r\nl\r\n\x1aq\nY"},
  };
  for (const auto& script : scripts) ok &= write(std::string(argv[2]) + "/" + script[0], script[1]);
  CharacterCodec codec;
  // The lists come from the specs, not from the built bytes, so slot_filler and count leave no
  // trace here. Five specs in two encodings give ten files, such as full-utf8 and full-sjis.
  for (const auto& [name, spec] : images) {
    DefinitionList list{spec.nickname, {}};
    for (const auto& definition : spec.definitions) list.definitions.push_back({definition.conference_name, definition.file_name});
    for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::shift_jis}) {
      std::string suffix = encoding == TextEncoding::utf8 ? "-utf8" : "-sjis";
      ok &= write(std::string(argv[3]) + "/" + name + suffix, dump_list(list, spec.capacity, encoding, codec));
    }
  }
  const char* texts[][2] = {
      {"sample-names", "\x8E\x47\x92\x6B\x89\xEF\x8B\x63\xB6\xC5 ABC\\~"},
      {"twice-encoded", "\x81\xE0\x87\x90\xFA\xED\xED\xD1\x81\xCA\xEE\xF9\xFA\x54\x87\x54\xFA\x4A"},
      {"user-defined-area", "\xF0\x40\xF9\xFC\xEF\xFC\xFA\x40"},
      {"no-character", "\x80\xA0\xFD\xFE\xFF\x81\x20\x81\x7F\x85\x40\x81"},
      {"utf8-input-only", "\xE3\x80\x9C\xE2\x80\x96\xE2\x80\x94\xC2\xA2\xC2\xA3\xC2\xAC\xE2\x88\x92\xC2\xA5"},
  };
  // The text becomes a std::string up to its first zero byte, so a seed in this table cannot hold
  // one.
  for (const auto& text : texts) ok &= write(std::string(argv[4]) + "/" + text[0], text[1]);
  return ok ? 0 : 1;
}
